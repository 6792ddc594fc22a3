#pragma once

#include "core/shared/widgets/custom_button.h"
#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/video_model.h"
#include "features/home/data/repo/lesson_download.h"

#include <QPointer>

class LessonDownloads;

// The video screen's download action for its lesson: "Download", then the percentage while it
// comes, "Downloaded" once it is kept, and "Resume" when it stopped (a full disk, no room, the
// service away). A tap asks LessonDownloads; the button only draws its state.
class DownloadButton : public CustomButton {
    Q_OBJECT

public:
    DownloadButton(LessonModel lesson, VideoModel video, LessonDownload::Place place = {},
                   QWidget* parent = nullptr);

private:
    void refresh();
    void download();

    LessonModel m_lesson;
    LessonDownload::Place m_place;
    VideoModel m_video;
    QString m_lessonId;
    QPointer<LessonDownloads> m_downloads;
};
