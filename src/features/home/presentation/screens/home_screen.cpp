/*
 * Builds the signed-in student's home: a two-column CatalogueList of subject tiles under a header
 * that shows the stored name. Its options feed the list from HomeCubit's subjects. Choosing a tile
 * pushes that subject's CoursesScreen, and tapping the header pushes ProfileScreen.
 */
#include "features/home/presentation/screens/home_screen.h"

#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/courses_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/home_header.h"

HomeScreen::HomeScreen(QWidget* parent)
    : CustomScaffold([] { return std::make_unique<CatalogueList>(listOptions()); }, std::nullopt,
                     parent) {
    setObjectName(QStringLiteral("homeScreen"));
    // The signed-in student's first screen: downloads left unfinished by the last run go on.
    LessonDownloads::current();
}

CatalogueListOptions HomeScreen::listOptions() {
    CatalogueListOptions options;
    options.arabicHeading = QStringLiteral("المواد");
    options.englishHeading = QStringLiteral("Subjects");
    options.columns = 2;
    options.cardHeight = 100;
    options.look = CatalogueListOptions::CardLook::TextTile;
    options.listOnlySuccess = true;
    options.fetch = [](HomeCubit& cubit) { return cubit.getSubjects(); };
    options.count = [](const HomeCubit& cubit) { return cubit.subjects().size(); };
    // Subject tiles carry only a title: no second line and no image.
    options.card = [](const HomeCubit& cubit, qsizetype index) {
        return CatalogueCard{cubit.subjects().at(index).name.value_or(QString()), std::nullopt, {}};
    };
    options.open = [](HomeCubit& cubit, qsizetype index) {
        // The CoursesScreen receives a copy of the chosen subject, taken from the cubit's list at
        // the moment of the click.
        AppNavigator::push(std::make_unique<CoursesScreen>(cubit.subjects().at(index)));
    };
    options.header = [] {
        // The name is read from the settings store each time the header is built, and is empty
        // when nothing is stored.
        const QString name = CacheHelper::getText(QStringLiteral("name")).value_or(QString());
        auto header = std::make_unique<HomeHeader>(name);
        QObject::connect(header.get(), &HomeHeader::tapped,
                         [] { AppNavigator::push(std::make_unique<ProfileScreen>()); });
        // The connection has no receiver object, so it lasts as long as the header does. The
        // result is returned as a QWidget pointer to fit the header factory.
        return std::unique_ptr<QWidget>(std::move(header));
    };
    return options;
}
