/*
 * Reflects and starts the download of one lesson through the current LessonDownloads service. The
 * button listens to that service's per-lesson and whole-list signals and redraws its label,
 * accessible name and enabled state in refresh(). download() hands the lesson, its video and its
 * place to the service and then refreshes. With no service the button is disabled and a tap does
 * nothing.
 */
#include "features/home/presentation/widgets/download_button.h"

#include "core/helper/app_toast.h"
#include "core/helper/json_fields.h"
#include "core/helper/localization.h"
#include "features/home/data/repo/lesson_downloads.h"

DownloadButton::DownloadButton(LessonModel lesson, VideoModel video, LessonDownload::Place place,
                               QWidget* parent)
    : CustomButton(QString(), parent),
      m_lesson(std::move(lesson)),
      m_place(std::move(place)),
      m_video(std::move(video)),
      m_lessonId(JsonFields::decimalText(m_lesson.id)),
      m_downloads(LessonDownloads::current()) {
    setObjectName(QStringLiteral("videoDownload"));
    connect(this, &CustomButton::clicked, this, &DownloadButton::download);
    if (m_downloads) {
        connect(m_downloads, &LessonDownloads::downloadChanged, this,
                [this](const QString& lessonId) {
                    // Only changes for this lesson's id redraw here; listChanged redraws on any
                    // change of the list, since this lesson's entry may have appeared or gone.
                    if (lessonId == m_lessonId) {
                        refresh();
                    }
                });
        connect(m_downloads, &LessonDownloads::listChanged, this, &DownloadButton::refresh);
    }
    refresh();
}

void DownloadButton::download() {
    if (!m_downloads) {
        return;
    }
    const LessonDownload* existing = m_downloads->find(m_lessonId);
    // A finished download is not started again; any other existing entry is handed to the service
    // once more.
    if (existing != nullptr && existing->isComplete()) {
        return;
    }
    // Where the lesson sits as the screens on the way here knew it; the lesson's own unit name
    // when the screen was opened without them.
    LessonDownload::Place place = m_place;
    if (place.unit.isEmpty()) {
        place.unit = m_lesson.unit.value_or(QString());
    }
    // A null result means the service could not start the download; the toast tells the user, and
    // refresh still redraws from whatever the service now holds.
    if (m_downloads->download(m_lesson, m_video, place) == nullptr) {
        AppToast::error(Localization::text(QStringLiteral("downloads.failed_start")));
    }
    refresh();
}

void DownloadButton::refresh() {
    const LessonDownload* download = m_downloads ? m_downloads->find(m_lessonId) : nullptr;
    QString label = Localization::text(QStringLiteral("downloads.download"));
    if (download != nullptr) {
        switch (download->state()) {
            case LessonDownload::State::Queued:
            case LessonDownload::State::Downloading:
            case LessonDownload::State::Waiting:
                // All three under-way states show the percentage, and all three stopped states
                // offer to resume.
                label = Localization::text(QStringLiteral("downloads.state.downloading"))
                            .arg(download->percent());
                break;
            case LessonDownload::State::Complete:
                label = Localization::text(QStringLiteral("downloads.state.complete"));
                break;
            case LessonDownload::State::NoRoom:
            case LessonDownload::State::DiskFull:
            case LessonDownload::State::Failed:
                label = Localization::text(QStringLiteral("downloads.resume"));
                break;
        }
    }
    setText(label);
    // The accessible name joins the label with the lesson's name, so a screen reader says which
    // lesson the action belongs to.
    setAccessibleName(Localization::text(QStringLiteral("core.list_join"))
                          .arg(label, m_lesson.name.value_or(QString())));
    setEnabled(m_downloads != nullptr);
}
