#include "features/home/presentation/screens/courses_screen.h"

#include "core/helper/app_navigator.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"

CoursesScreen::CoursesScreen(SubjectModel subject, QWidget* parent)
    : CustomScaffold([subject] { return std::make_unique<CatalogueList>(listSpec(subject)); },
                     subject.name.value_or(QString()), parent),
      m_subject(std::move(subject)) {
    setObjectName(QStringLiteral("coursesScreen"));
}

CatalogueListSpec CoursesScreen::listSpec(const SubjectModel& subject) {
    CatalogueListSpec spec;
    spec.arabicHeading = QStringLiteral("الدورات");
    spec.englishHeading = QStringLiteral("Courses");
    spec.columns = 4;
    spec.cardHeight = 250;
    spec.look = CatalogueListSpec::CardLook::Picture;
    spec.titleLines = 2;
    spec.titleOverflow = CatalogueListSpec::TitleOverflow::Cut;
    spec.emptyPanel = true;
    const QString subjectId = JsonFields::decimalText(subject.id);
    spec.fetch = [subjectId](HomeCubit& cubit) { return cubit.getCourses(subjectId); };
    spec.count = [](const HomeCubit& cubit) { return cubit.courses().size(); };
    spec.card = [](const HomeCubit& cubit, qsizetype index) {
        const CourseModel& course = cubit.courses().at(index);
        return CatalogueCard{course.name.value_or(QString()), std::nullopt,
                             course.image.value_or(QString())};
    };
    spec.open = [](HomeCubit& cubit, qsizetype index) {
        AppNavigator::push(std::make_unique<UnitsScreen>(cubit.courses().at(index)));
    };
    return spec;
}
