#pragma once
// The small card in the window's corner while an import writes words or
// copies media, with a Cancel button. Draws nothing in any other state.
#include <QWidget>

namespace tavix::ds4 {
class Ds4Button;
class Ds4Label;
class Ds4ProgressBar;
} // namespace tavix::ds4

namespace tavix::ppimport {

class PpImportController;

class Ds4PpImportProgress : public QWidget {
    Q_OBJECT
public:
    explicit Ds4PpImportProgress(PpImportController &controller, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    // None while indeterminate.
    std::optional<double> fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    PpImportController &m_controller;
    ds4::Ds4Label *m_title;
    ds4::Ds4Label *m_detail;
    ds4::Ds4ProgressBar *m_bar;
    ds4::Ds4Button *m_cancel;
    std::optional<double> m_fraction;
};

} // namespace tavix::ppimport
