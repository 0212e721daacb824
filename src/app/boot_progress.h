#pragma once
// The boot steps the launch card shows, in order, and the observable progress
// through them. Progress only moves forward.
#include <QObject>
#include <QString>

namespace tavix::app {

enum class BootStep { preparing, openingLibrary, loadingLibraries, loadingBibles, starting };

QString bootStepLabel(BootStep step);
// step index / 5: the card never shows 100 %, the last step shows 80 %.
double bootStepFraction(BootStep step);

class BootProgress : public QObject {
    Q_OBJECT
public:
    explicit BootProgress(QObject *parent = nullptr) : QObject(parent) {}
    BootStep step() const { return m_step; }
    // Moves to `step` only when it comes after the current one.
    void advance(BootStep step);

Q_SIGNALS:
    void changed();

private:
    BootStep m_step = BootStep::preparing;
};

// An observable flag: true while the database migrates its schema.
class MigratingFlag : public QObject {
    Q_OBJECT
public:
    explicit MigratingFlag(QObject *parent = nullptr) : QObject(parent) {}
    bool value() const { return m_value; }
    void set(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_value = false;
};

} // namespace tavix::app
