#pragma once
// Hooks for the go-live benchmark and the coordinator's integration test,
// installed only when the environment has TAVIX_OUTPUT_TEST_HOOKS=1:
// - after each paint that shows a new activation token, the window calls
//   "output.framePainted" on the main window with {"role", "activationToken",
//   "paintedAtUs"} (epoch microseconds);
// - "output.grabFrame" answers {"png": base64 PNG of the window as painted, at
//   its size};
// - "output.pressClose" does what pressing the hover close button does.
namespace tavix::output {

class OutputWindow;
class OutputWindowProgram;

inline constexpr const char *kOutputFramePaintedMethod = "output.framePainted";
inline constexpr const char *kOutputGrabFrameMethod = "output.grabFrame";
inline constexpr const char *kOutputPressCloseMethod = "output.pressClose";

bool outputTestHooksEnabled();
// Both must outlive the hooks' use (the program's lifetime).
void installOutputTestHooks(OutputWindowProgram &program, OutputWindow &window);

} // namespace tavix::output
