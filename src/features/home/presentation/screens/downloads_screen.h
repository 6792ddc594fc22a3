#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class DownloadRow;
class HomeCubit;
class LessonDownloads;
class QLabel;
class QVBoxLayout;

// The signed-in student's downloaded lessons and those under way, with the space they use and
// what the disk has free. It is not inside the connectivity frame: everything here works with no
// network. Playing a lesson opens the video screen, which plays it from the downloads; its
// progress is reported as from the lessons list (kept to be sent later when offline).
class DownloadsScreen : public QWidget {
    Q_OBJECT

public:
    explicit DownloadsScreen(QWidget* parent = nullptr);
    ~DownloadsScreen() override;

    QList<DownloadRow*> rows() const { return m_rows; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    void refreshTotals();
    void play(const QString& lessonId);
    void remove(const QString& lessonId);
    void resume(const QString& lessonId);

    QPointer<LessonDownloads> m_downloads;
    std::shared_ptr<HomeCubit> m_cubit;
    QVBoxLayout* m_column;
    QLabel* m_empty;
    QLabel* m_totals;
    QList<DownloadRow*> m_rows;
};
