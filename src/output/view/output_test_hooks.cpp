/*
 * Installs the test hooks on a program and its window. A paint observer reports each new
 * activation token to the host, and an extra method handler answers the press-close and grab-frame
 * calls.
 */
#include "output/view/output_test_hooks.h"

#include "output/output_window_program.h"
#include "output/view/output_window.h"

#include <QBuffer>
#include <QPixmap>

#include <chrono>

namespace tavix::output {

bool outputTestHooksEnabled()
{
    return qEnvironmentVariable("TAVIX_OUTPUT_TEST_HOOKS") == QLatin1String("1");
}

void installOutputTestHooks(OutputWindowProgram &program, OutputWindow &window)
{
    // Shared, so the copied lambda keeps the last reported token from one paint to the next.
    auto reported = std::make_shared<QString>();
    window.setPaintedObserver([&program, reported](const QString &token) {
        // An empty token or one already reported sends nothing.
        if (token.isEmpty() || token == *reported)
            return;
        const auto paintedAtUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // Reported once the main window's id is known; until then it is retried on the next paint.
        if (program.callHost(QString::fromLatin1(kOutputFramePaintedMethod),
                             {{"role", live::managedOutputRoleName(program.role())},
                              {"activationToken", token},
                              {"paintedAtUs", static_cast<qint64>(paintedAtUs)}}))
            *reported = token;
    });
    program.setExtraHandler([&window, &program](const QString &method, const OJson &, const core::WindowReply &reply) {
        if (method == QLatin1String(kOutputPressCloseMethod)) {
            program.requestClose();
            reply(core::WindowMethodResult::success());
            return true;
        }
        // Any other method returns false, leaving it for the program's own handling.
        if (method != QLatin1String(kOutputGrabFrameMethod))
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The window's current look is rendered to an image and written as PNG into png through
        // the buffer, then sent as base64.
        window.grab().toImage().save(&buffer, "PNG");
        reply(core::WindowMethodResult::success({{"png", QString::fromLatin1(png.toBase64())}}));
        return true;
    });
}

} // namespace tavix::output
