#include "features/home/presentation/screens/home_screen.h"

#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/courses_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/home_header.h"

HomeScreen::HomeScreen(QWidget* parent)
    : CustomScaffold([] { return std::make_unique<CatalogueList>(listSpec()); }, std::nullopt,
                     parent) {
    setObjectName(QStringLiteral("homeScreen"));
}

CatalogueListSpec HomeScreen::listSpec() {
    CatalogueListSpec spec;
    spec.arabicHeading = QStringLiteral("المواد");
    spec.englishHeading = QStringLiteral("Subjects");
    spec.columns = 2;
    spec.cardHeight = 100;
    spec.look = CatalogueListSpec::CardLook::TextTile;
    spec.listOnlySuccess = true;
    spec.fetch = [](HomeCubit& cubit) { return cubit.getSubjects(); };
    spec.count = [](const HomeCubit& cubit) { return cubit.subjects().size(); };
    spec.card = [](const HomeCubit& cubit, qsizetype index) {
        return CatalogueCard{cubit.subjects().at(index).name.value_or(QString()), std::nullopt, {}};
    };
    spec.open = [](HomeCubit& cubit, qsizetype index) {
        AppNavigator::push(std::make_unique<CoursesScreen>(cubit.subjects().at(index)));
    };
    spec.header = [] {
        const QString name = CacheHelper::getText(QStringLiteral("name")).value_or(QString());
        auto header = std::make_unique<HomeHeader>(name);
        QObject::connect(header.get(), &HomeHeader::tapped,
                         [] { AppNavigator::push(std::make_unique<ProfileScreen>()); });
        return std::unique_ptr<QWidget>(std::move(header));
    };
    return spec;
}
