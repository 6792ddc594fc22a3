/*
 * Builds the courses screen of one subject. The scaffold's body is a CatalogueList made by a
 * factory lambda from listOptions, which connects the list to a HomeCubit through callbacks that
 * fetch, count, draw and open cards. The subject's id and name are copied into those callbacks as
 * text, so the options do not refer to the subject object once they are made.
 */
#include "features/home/presentation/screens/courses_screen.h"

#include "core/helper/app_navigator.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"

// The factory captures the subject by value. The base class is initialised before m_subject, so
// this copy is taken before the argument is moved into the member below.
CoursesScreen::CoursesScreen(SubjectModel subject, QWidget* parent)
    : CustomScaffold([subject] { return std::make_unique<CatalogueList>(listOptions(subject)); },
                     subject.name.value_or(QString()), parent),
      m_subject(std::move(subject)) {
    setObjectName(QStringLiteral("coursesScreen"));
}

CatalogueListOptions CoursesScreen::listOptions(const SubjectModel& subject) {
    CatalogueListOptions options;
    options.arabicHeading = QStringLiteral("الدورات");
    options.englishHeading = QStringLiteral("Courses");
    options.columns = 4;
    options.cardHeight = 250;
    options.look = CatalogueListOptions::CardLook::Picture;
    options.titleLines = 2;
    options.titleOverflow = CatalogueListOptions::TitleOverflow::Cut;
    options.emptyPanel = true;
    // The id is turned into text once, here; the fetch closure keeps only that text.
    const QString subjectId = JsonFields::decimalText(subject.id);
    options.fetch = [subjectId](HomeCubit& cubit) { return cubit.getCourses(subjectId); };
    options.count = [](const HomeCubit& cubit) { return cubit.courses().size(); };
    options.card = [](const HomeCubit& cubit, qsizetype index) {
        const CourseModel& course = cubit.courses().at(index);
        // Course cards have no second line; the image text is passed as the picture, empty when
        // the course has none.
        return CatalogueCard{course.name.value_or(QString()), std::nullopt,
                             course.image.value_or(QString())};
    };
    const QString subjectName = subject.name.value_or(QString());
    // The units screen gets the chosen course and a download place with only the subject's name
    // filled in; the other two parts stay empty.
    options.open = [subjectName](HomeCubit& cubit, qsizetype index) {
        AppNavigator::push(std::make_unique<UnitsScreen>(
            cubit.courses().at(index), LessonDownload::Place{subjectName, {}, {}}));
    };
    return options;
}
