/*
 * Builds the lessons screen of one unit as a one-column CatalogueList whose callbacks read
 * HomeCubit's lessons and the current LessonDownloads. Each card shows the lesson's duration, with
 * a mark when its download is complete, and a download action whose label and state come from
 * downloadAction. The action toggles the download through the cubit, using the trail extended by
 * the unit's name; opening a card goes through openLesson. The watch callback lets the list redraw
 * its cards whenever the downloads change.
 */
#include "features/home/presentation/screens/lessons_screen.h"

#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"

// unit and trail are captured by value before unit is moved into m_unit, so the factory keeps its
// own copies.
LessonsScreen::LessonsScreen(UnitModel unit, LessonDownload::Place trail, QWidget* parent)
    : CustomScaffold(
          [unit, trail] { return std::make_unique<CatalogueList>(listOptions(unit, trail)); },
          unit.name.value_or(QString()), parent),
      m_unit(std::move(unit)) {
    setObjectName(QStringLiteral("lessonsScreen"));
}

CatalogueListOptions LessonsScreen::listOptions(const UnitModel& unit,
                                                const LessonDownload::Place& trail) {
    CatalogueListOptions options;
    options.arabicHeading = QStringLiteral("الدروس");
    options.englishHeading = QStringLiteral("Lessons");
    options.columns = 1;
    options.cardHeight = 120;
    options.look = CatalogueListOptions::CardLook::TextTile;
    options.titleLines = 2;
    options.titleOverflow = CatalogueListOptions::TitleOverflow::Ellipsis;
    const QString unitId = JsonFields::decimalText(unit.id);
    options.fetch = [unitId](HomeCubit& cubit) { return cubit.getLessons(unitId); };
    options.count = [](const HomeCubit& cubit) { return cubit.lessons().size(); };
    options.card = [](const HomeCubit& cubit, qsizetype index) {
        const LessonModel& lesson = cubit.lessons().at(index);
        QString second = lesson.formatted_period.value_or(QString());
        // A lesson kept on this computer says so under its duration.
        const LessonDownloads* downloads = LessonDownloads::current();
        const LessonDownload* kept =
            downloads != nullptr ? downloads->find(JsonFields::decimalText(lesson.id)) : nullptr;
        if (kept != nullptr && kept->isComplete()) {
            const QString mark = Localization::text(QStringLiteral("downloads.state.complete"));
            // The mark is joined to the duration with a middle dot. For example, a period of
            // "12:30" becomes "12:30 · " followed by the mark; with no period the mark stands
            // alone.
            second = second.isEmpty() ? mark : second + QStringLiteral(" · ") + mark;
        }
        CatalogueCard card{lesson.name.value_or(QString()), second, {}};
        if (downloads != nullptr) {
            card.action = downloadAction(lesson, kept);
        }
        return card;
    };
    // The place is completed here: the unit's name is added to the subject and course passed in,
    // and both closures keep their own copy.
    LessonDownload::Place place = trail;
    place.unit = unit.name.value_or(QString());
    options.open = [place](HomeCubit& cubit, qsizetype index) { openLesson(cubit, index, place); };
    options.act = [place](HomeCubit& cubit, qsizetype index) {
        cubit.toggleLessonDownload(cubit.lessons().at(index), place);
    };
    // Connections use `context` as receiver, so they end when it is destroyed. With no downloads
    // object nothing is watched, and cards stay as first drawn.
    options.watch = [](QObject* context, std::function<void()> changed) {
        LessonDownloads* downloads = LessonDownloads::current();
        if (downloads == nullptr) {
            return;
        }
        QObject::connect(downloads, &LessonDownloads::listChanged, context, changed);
        QObject::connect(downloads, &LessonDownloads::downloadChanged, context,
                         [changed](const QString&) { changed(); });
    };
    return options;
}

CatalogueCardAction LessonsScreen::downloadAction(const LessonModel& lesson,
                                                  const LessonDownload* download) {
    const QString name = lesson.name.value_or(QString());
    const auto text = [](const char* key) { return Localization::text(QLatin1String(key)); };
    CatalogueCardAction action;
    // No download exists yet, so the action offers to start one.
    if (download == nullptr) {
        action.label = text("downloads.download");
        action.accessibleName = text("downloads.row.download").arg(name);
        return action;
    }
    switch (download->state()) {
        case LessonDownload::State::Queued:
        case LessonDownload::State::Downloading:
        // Queued, downloading and waiting all show the same percentage, and the accessible name
        // announces a cancel.
        case LessonDownload::State::Waiting: {
            const QString percent = text("downloads.state.downloading").arg(download->percent());
            action.label = percent;
            action.percent = download->percent();
            action.accessibleName = text("downloads.row.cancel").arg(name, percent);
            break;
        }
        // A stopped download, whether it ran out of room, filled the disk or failed, offers to
        // resume.
        case LessonDownload::State::NoRoom:
        case LessonDownload::State::DiskFull:
        case LessonDownload::State::Failed:
            action.label = text("downloads.resume");
            action.accessibleName = text("downloads.row.resume").arg(name);
            break;
        case LessonDownload::State::Complete:
            action.label = text("downloads.state.complete");
            action.accessibleName =
                text("core.list_join").arg(name, text("downloads.state.complete"));
            // A finished download leaves nothing to do, so the action is disabled.
            action.enabled = false;
            break;
    }
    return action;
}

void LessonsScreen::openLesson(HomeCubit& cubit, qsizetype index,
                               const LessonDownload::Place& place) {
    // A copy: the push and the report must not depend on the list staying as it is.
    const LessonModel lesson = cubit.lessons().at(index);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson, place));
    // The report is started only after the video screen has been pushed.
    cubit.lessonOpened(lesson);
}
