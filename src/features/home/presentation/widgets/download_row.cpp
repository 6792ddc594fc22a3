/*
 * Draws one LessonDownload in the downloads list: its name, where it sits (subject, course, unit),
 * a state line with its size, and the buttons that fit its state. The buttons only emit signals
 * carrying the lesson id; the row redraws in refresh() on each changed signal of the download.
 * Deleting asks first through m_asking: delete shows the question with yes and no, no returns to
 * the usual buttons, and yes emits removeRequested. While m_download is null, refresh and
 * stateText do nothing.
 */
#include "features/home/presentation/widgets/download_row.h"

#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/elided_label.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/data/repo/lesson_download.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every text of the row is looked up under the downloads. prefix; play becomes downloads.play.
QString downloadText(const char* key) {
    return Localization::text(QStringLiteral("downloads.") + QLatin1String(key));
}

// The reading side of the display language, whatever script a text starts with (a size or a
// Latin name in an Arabic window would otherwise start at the left).
Qt::Alignment downloadRowStart() {
    // AlignAbsolute makes left and right literal rather than mirrored, so the side comes from the
    // application's direction and not from each text's own script.
    return Qt::AlignAbsolute |
           (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// The shared look of the three secondary labels: wrapping, the given size and weight, the start
// side and the subtitle colour.
QLabel* downloadRowLabel(QWidget* parent, const char* objectName, double size, int weight) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setFont(AppTheme::font(AppSize::getSize(size), QFont::Weight(weight)));
    label->setAlignment(downloadRowStart() | Qt::AlignVCenter);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, AppColors::typographySubtitle());
    label->setPalette(ink);
    return label;
}

QString minutesText(qint64 seconds) {
    // Whole minutes and zero-padded seconds: 125 seconds gives 2:05, and minutes are not folded
    // into hours, so 3700 seconds gives 61:40.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The download must not be null here, since its id, name and place are read at once.
DownloadRow::DownloadRow(LessonDownload* download, QWidget* parent)
    : QFrame(parent),
      m_download(download),
      m_lessonId(download->lessonId()),
      m_name(new ElidedLabel(download->name(), 2, this)),
      m_place(downloadRowLabel(this, "downloadPlace", 14, QFont::Medium)),
      m_state(downloadRowLabel(this, "downloadState", 14, QFont::Bold)),
      m_question(downloadRowLabel(this, "downloadQuestion", 14, QFont::Bold)),
      m_play(new CustomButton(downloadText("play"), this)),
      m_delete(new CustomButton(downloadText("delete"), this)),
      m_cancel(new CustomButton(downloadText("cancel"), this)),
      m_resume(new CustomButton(downloadText("resume"), this)),
      m_yes(new CustomButton(downloadText("confirm_yes"), this)),
      m_no(new CustomButton(downloadText("confirm_no"), this)) {
    setObjectName(QStringLiteral("downloadRow"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, AppColors::white());
    setPalette(page);

    m_name->setObjectName(QStringLiteral("downloadName"));
    m_name->setFont(AppTheme::font(AppSize::getSize(16), QFont::Bold));
    m_name->setColor(AppColors::typographyHeading());
    m_name->setDirectionFromLayout(true);
    m_name->setAlignment(downloadRowStart() | Qt::AlignTop);
    QStringList where;
    // Empty parts are dropped so the separator never doubles: a subject and a unit without a
    // course read as the two joined by one dot, and with all three empty the label is hidden.
    for (const QString& part :
         {download->place().subject, download->place().course, download->place().unit}) {
        if (!part.isEmpty()) {
            where << part;
        }
    }
    m_place->setText(where.join(QStringLiteral(" · ")));
    m_place->setVisible(!where.isEmpty());
    m_question->setText(downloadText("confirm"));

    m_play->setObjectName(QStringLiteral("downloadPlay"));
    m_delete->setObjectName(QStringLiteral("downloadDelete"));
    m_cancel->setObjectName(QStringLiteral("downloadCancel"));
    m_resume->setObjectName(QStringLiteral("downloadResume"));
    m_yes->setObjectName(QStringLiteral("downloadConfirmDelete"));
    m_no->setObjectName(QStringLiteral("downloadKeep"));
    // Each button's accessible name and tooltip join the action with the lesson's name, since the
    // action text alone repeats on every row.
    name(m_play, downloadText("play"));
    name(m_delete, downloadText("delete"));
    name(m_cancel, downloadText("cancel"));
    name(m_resume, downloadText("resume"));
    name(m_yes, downloadText("confirm_yes"));
    name(m_no, downloadText("confirm_no"));
    // Delete, cancel and no are drawn as outlined secondary buttons: white, with primary text and
    // border.
    for (CustomButton* quiet : {m_delete, m_cancel, m_no}) {
        quiet->setColor(AppColors::white());
        quiet->setTextColor(AppColors::primary());
        quiet->setBorderColor(AppColors::primary());
    }

    connect(m_play, &CustomButton::clicked, this, [this] { Q_EMIT playRequested(m_lessonId); });
    connect(m_resume, &CustomButton::clicked, this, [this] { Q_EMIT resumeRequested(m_lessonId); });
    // Cancelling an under-way download and confirming a deletion emit the same removeRequested;
    // whatever receives it decides what removal does.
    connect(m_cancel, &CustomButton::clicked, this, [this] { Q_EMIT removeRequested(m_lessonId); });
    connect(m_delete, &CustomButton::clicked, this, [this] { askToDelete(true); });
    connect(m_no, &CustomButton::clicked, this, [this] { askToDelete(false); });
    connect(m_yes, &CustomButton::clicked, this, [this] { Q_EMIT removeRequested(m_lessonId); });
    // The connection has this row as its context, so it ends when the row is destroyed.
    connect(download, &LessonDownload::changed, this, &DownloadRow::refresh);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(AppSize::width(8));
    actions->addWidget(m_play);
    actions->addWidget(m_resume);
    actions->addWidget(m_cancel);
    actions->addWidget(m_delete);
    actions->addWidget(m_yes);
    actions->addWidget(m_no);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 12}).toMargins());
    column->setSpacing(AppSize::height(6));
    column->addWidget(m_name);
    column->addWidget(m_place);
    column->addWidget(m_state);
    column->addWidget(m_question);
    column->addLayout(actions);
    // The first refresh sets the state text and the visible buttons before the row is first shown.
    refresh();
}

void DownloadRow::name(CustomButton* button, const QString& action) {
    const QString named = Localization::text(QStringLiteral("core.list_join"))
                              .arg(action, m_download ? m_download->name() : QString());
    button->setAccessibleName(named);
    button->setToolTip(named);
}

// Negative counts show as zero; the C locale formats with one decimal in IEC units, so 1536 bytes
// read as 1.5 KiB.
QString DownloadRow::sizeText(qint64 bytes) {
    // Western digits, as every other figure on the screens (durations, times, percentages).
    return QLocale::c().formattedDataSize(std::max<qint64>(bytes, 0), 1);
}

QString DownloadRow::stateText() const {
    const LessonDownload* download = m_download.data();
    if (download == nullptr) {
        return {};
    }
    const QString percent = QString::number(download->percent());
    switch (download->state()) {
        case LessonDownload::State::Queued:
            return downloadText("state.queued");
        case LessonDownload::State::Downloading:
            // The remaining time is added only when the download knows it; otherwise only the
            // percentage shows.
            if (const auto left = download->secondsLeft()) {
                return downloadText("state.downloading_left").arg(percent, minutesText(*left));
            }
            return downloadText("state.downloading").arg(percent);
        case LessonDownload::State::Waiting:
            return downloadText("state.waiting").arg(percent);
        case LessonDownload::State::NoRoom:
            // No room names both the needed and the free space, while disk full names only the
            // download's bytes.
            return downloadText("state.no_room")
                .arg(sizeText(download->neededBytes()), sizeText(download->freeBytes()));
        case LessonDownload::State::DiskFull:
            return downloadText("state.disk_full").arg(sizeText(download->bytes()));
        case LessonDownload::State::Failed:
            return downloadText("state.failed");
        case LessonDownload::State::Complete:
            return downloadText("state.complete");
    }
    // Reached only for a state value outside the listed ones.
    return {};
}

void DownloadRow::refresh() {
    const LessonDownload* download = m_download.data();
    if (download == nullptr) {
        return;
    }
    const LessonDownload::State state = download->state();
    const bool complete = state == LessonDownload::State::Complete;
    const bool underWay = state == LessonDownload::State::Queued ||
                          state == LessonDownload::State::Downloading ||
                          state == LessonDownload::State::Waiting;
    // A known total length (zero or more) is preferred over the byte count; the size leads the
    // state text only when it is positive, so an unknown or empty size leaves the state alone.
    const qint64 size = download->length() >= 0 ? download->length() : download->bytes();
    const QString text =
        size > 0
            ? Localization::text(QStringLiteral("core.list_join")).arg(sizeText(size), stateText())
            : stateText();
    m_state->setText(text);
    m_state->setAccessibleName(text);
    const bool asking = m_asking;
    m_play->setVisible(complete && !asking);
    // Delete is for complete or stopped downloads, cancel for queued, downloading and waiting
    // ones; while asking, only the question and its two answers show.
    m_delete->setVisible(!underWay && !asking);
    m_cancel->setVisible(underWay && !asking);
    // Resume shows for waiting, no room, disk full and failed, so a waiting download offers both
    // cancel and resume.
    m_resume->setVisible(!complete && state != LessonDownload::State::Queued &&
                         state != LessonDownload::State::Downloading && !asking);
    m_question->setVisible(asking);
    m_yes->setVisible(asking);
    m_no->setVisible(asking);
}

void DownloadRow::askToDelete(bool asking) {
    // refresh reads m_asking to choose the buttons, so it is set first.
    m_asking = asking;
    refresh();
    // The keyboard stays on the row: on the answer while asking, on delete again after.
    (asking ? m_no : m_delete)->setFocus(Qt::TabFocusReason);
}
