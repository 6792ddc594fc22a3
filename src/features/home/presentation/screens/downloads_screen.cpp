/*
 * Shows the lesson downloads held by LessonDownloads::current(): a totals label, an empty notice
 * and one DownloadRow per download, stacked in a scrolling column. A change to the download list
 * rebuilds every row from scratch, while a change to a single download only redraws the totals.
 * Row signals call play, remove and resume, which look the lesson up by id and act through the
 * downloads object. play also pushes the video screen and reports the opening through the screen's
 * own HomeCubit, which the destructor closes.
 */
#include "features/home/presentation/screens/downloads_screen.h"

#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/vertical_scroll_area.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/download_row.h"
#include "features/repositories.h"

#include <QLabel>
#include <QVBoxLayout>

DownloadsScreen::DownloadsScreen(QWidget* parent)
    : QWidget(parent), m_downloads(LessonDownloads::current()) {
    setObjectName(QStringLiteral("downloadsScreen"));
    setWindowTitle(Localization::text(QStringLiteral("downloads.title")));
    setProperty(NavigatorTitleBar::kCentredTitle, true);
    // Only for the progress report of a lesson played from here.
    m_cubit = makeHolder<HomeCubit>(Repositories::home());

    auto content = std::make_unique<QWidget>();
    m_totals = new QLabel(content.get());
    m_totals->setObjectName(QStringLiteral("downloadsTotals"));
    m_totals->setWordWrap(true);
    m_totals->setAlignment(Qt::AlignCenter);
    m_totals->setFont(AppTheme::font(AppSize::getSize(14), QFont::Medium));
    m_empty = new QLabel(Localization::text(QStringLiteral("downloads.empty")), content.get());
    m_empty->setObjectName(QStringLiteral("downloadsEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(AppTheme::font(AppSize::getSize(16), QFont::Bold));
    // Both labels take the subtitle colour through the palette's WindowText role, which QLabel
    // paints its text with.
    for (QLabel* label : {m_totals, m_empty}) {
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, AppColors::typographySubtitle());
        label->setPalette(ink);
    }

    m_column = new QVBoxLayout(content.get());
    m_column->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 16}).toMargins());
    m_column->setSpacing(AppSize::height(12));
    m_column->addWidget(m_totals);
    m_column->addWidget(m_empty);
    // Rows are inserted between the empty notice and this stretch, so the stretch keeps them
    // packed at the top.
    m_column->addStretch(1);

    auto* scroll = new VerticalScrollArea(std::move(content), this);
    scroll->setObjectName(QStringLiteral("downloadsScroll"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Without a downloads object there are no signals to follow, and the screen stays as this
    // first rebuild leaves it.
    if (m_downloads) {
        connect(m_downloads, &LessonDownloads::listChanged, this, &DownloadsScreen::rebuild);
        connect(m_downloads, &LessonDownloads::downloadChanged, this,
                &DownloadsScreen::refreshTotals);
    }
    rebuild();
}

DownloadsScreen::~DownloadsScreen() {
    // m_cubit is always set by the constructor, so it is closed here without a null check.
    m_cubit->close();
}

void DownloadsScreen::rebuild() {
    // Rows are hidden at once but deleted later, because rebuild can run while a row's own signal
    // is still being handled.
    for (DownloadRow* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<LessonDownload*> downloads =
        m_downloads ? m_downloads->downloads() : QList<LessonDownload*>();
    QWidget* content = m_empty->parentWidget();
    // Insertion starts just after the empty notice. The totals label is at index 0 and the notice
    // at 1, so three downloads land at indexes 2, 3 and 4, all before the stretch.
    int at = m_column->indexOf(m_empty) + 1;
    for (LessonDownload* download : downloads) {
        auto* row = new DownloadRow(download, content);
        connect(row, &DownloadRow::playRequested, this, &DownloadsScreen::play);
        connect(row, &DownloadRow::removeRequested, this, &DownloadsScreen::remove);
        connect(row, &DownloadRow::resumeRequested, this, &DownloadsScreen::resume);
        m_column->insertWidget(at++, row);
        m_rows.append(row);
    }
    m_empty->setVisible(downloads.isEmpty());
    refreshTotals();
}

void DownloadsScreen::refreshTotals() {
    const qint64 used = m_downloads ? m_downloads->usedBytes() : 0;
    // With no downloads object, free space is given to sizeText as -1 and used space as 0.
    const qint64 free = m_downloads ? m_downloads->freeBytes() : -1;
    m_totals->setText(Localization::text(QStringLiteral("downloads.total"))
                          .arg(DownloadRow::sizeText(used), DownloadRow::sizeText(free)));
    // The accessible name repeats the shown text so screen readers announce the totals.
    m_totals->setAccessibleName(m_totals->text());
}

void DownloadsScreen::play(const QString& lessonId) {
    // An id no longer in the list, for example one removed in the meantime, does nothing.
    const LessonDownload* download = m_downloads ? m_downloads->find(lessonId) : nullptr;
    if (download == nullptr) {
        return;
    }
    // The lesson is copied out, so the push and the report do not depend on the download object
    // staying alive.
    const LessonModel lesson = download->lesson();
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    // As from the lessons list: a lesson not yet watched is reported, and kept for later when
    // the service cannot be reached.
    m_cubit->lessonOpened(lesson);
}

// remove and resume only forward the request. The rows and totals update through the signals
// connected in the constructor.
void DownloadsScreen::remove(const QString& lessonId) {
    if (m_downloads) {
        m_downloads->remove(lessonId);
    }
}

void DownloadsScreen::resume(const QString& lessonId) {
    if (m_downloads) {
        m_downloads->resume(lessonId);
    }
}
