#pragma once

#include <QFrame>
#include <QPointer>

class CustomButton;
class ElidedLabel;
class LessonDownload;
class QLabel;

// One downloaded lesson on the downloads screen: its name, where it sits, its size and its state
// (percentage and time left while it comes), with play, delete (asked again first), cancel and
// resume as they apply. It draws the download and forwards taps; the screen acts on them.
class DownloadRow : public QFrame {
    Q_OBJECT

public:
    explicit DownloadRow(LessonDownload* download, QWidget* parent = nullptr);

    QString lessonId() const { return m_lessonId; }
    // Redraws from the download's state and progress.
    void refresh();

    QLabel* stateLabel() const { return m_state; }
    CustomButton* playButton() const { return m_play; }
    CustomButton* deleteButton() const { return m_delete; }
    CustomButton* cancelButton() const { return m_cancel; }
    CustomButton* resumeButton() const { return m_resume; }
    CustomButton* confirmButton() const { return m_yes; }
    CustomButton* keepButton() const { return m_no; }

    // The text of a size in bytes, in the display language.
    static QString sizeText(qint64 bytes);

Q_SIGNALS:
    void playRequested(const QString& lessonId);
    // Delete (after the student confirmed) or cancel: the lesson's files go.
    void removeRequested(const QString& lessonId);
    void resumeRequested(const QString& lessonId);

private:
    QString stateText() const;
    void askToDelete(bool asking);
    void name(CustomButton* button, const QString& action);

    QPointer<LessonDownload> m_download;
    QString m_lessonId;
    ElidedLabel* m_name;
    QLabel* m_place;
    QLabel* m_state;
    QLabel* m_question;
    CustomButton* m_play;
    CustomButton* m_delete;
    CustomButton* m_cancel;
    CustomButton* m_resume;
    CustomButton* m_yes;
    CustomButton* m_no;
    bool m_asking = false;
};
