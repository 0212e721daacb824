#pragma once
// The song surfaces:
//
//   Ds4SongWordsEditor   the whole song as one text ("ds4-song-words"); every
//                        keystroke goes to the controller's editText, and the
//                        words reach the deck when the editor goes away
//                        (flush), so typing never writes the deck.
//   Ds4SongPanel         credits, section names and colours, arrangements
//                        ("ds4-song-panel"), each change saved at once.
//   Ds4ArrangementPicker "Arrangement: …" pop-up of the show workspace for the
//                        open song ("ds4-arrangement-picker"); nothing for a
//                        song without arrangements.
//   TavixSongEditorSurface the words editor beside the panel with "Done",
//                        which the show activity's centre shows while the
//                        slide editor is open on a song's slide.
//
// Threads: UI thread only.
#include "songs/song.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QVBoxLayout;

namespace tavix::songs {
class ActiveSongController;
class SongArrangementController;
class SongEditorController;
} // namespace tavix::songs
namespace tavix::ds4 {
class Ds4Label;
class Ds4PopUpButton;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4SongWordsEditor : public QWidget {
    Q_OBJECT
public:
    Ds4SongWordsEditor(songs::SongEditorController &controller, const QString &deckId, QWidget *parent = nullptr);
    ~Ds4SongWordsEditor() override;
    QPlainTextEdit *field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    QPointer<songs::SongEditorController> m_controller;
    QPlainTextEdit *m_field;
    ds4::Ds4Label *m_blank;
    bool m_applying = false;
};

class Ds4SongPanel : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SongPanel(songs::SongEditorController &controller, QWidget *parent = nullptr);
    // The arrangement shown: the one selected here, else the default, else the first.
    std::optional<songs::SongArrangement> shownArrangement() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    songs::SongEditorController &m_controller;
    std::optional<QString> m_selected;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    std::optional<songs::Song> m_shownSong;
};

class Ds4ArrangementPicker : public QWidget {
    Q_OBJECT
public:
    Ds4ArrangementPicker(const songs::ActiveSongController &song, songs::SongArrangementController &arrangement,
                         QWidget *parent = nullptr);
    QString label() const;
    QSize sizeHint() const override;

private:
    void refresh();
    const songs::ActiveSongController &m_song;
    songs::SongArrangementController &m_arrangement;
    ds4::Ds4PopUpButton *m_button;
};

class TavixSongEditorSurface : public QWidget {
    Q_OBJECT
public:
    TavixSongEditorSurface(songs::SongEditorController &controller, const QString &deckId, const QString &title,
                           std::function<void()> onDone, QWidget *parent = nullptr);
    Ds4SongWordsEditor *wordsEditor() const { return m_words; }
    Ds4SongPanel *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4SongWordsEditor *m_words;
    Ds4SongPanel *m_panel;
};

} // namespace tavix::shell
