/*
 * Supplies the onboarding pages, each built as title, image path and description in the struct's
 * member order.
 */
#include "features/intro/data/models/onboarding_model.h"

// Builds a new list on each call. Its order is the order the pages are shown in, and its count
// sizes the cubit's page controller.
QList<OnboardingModel> OnboardingModel::pages() {
    return {
        {QStringLiteral(" تعلّم. تطوّر. أبدع."), QStringLiteral("assets/svg/onboard1.svg"),
         QStringLiteral("كل طالب إله أسلوبه الخاص، ومن هون بنبدأ. منصّتنا بتخليك تتعلّم بطريقتك، "
                        "بخطوتك، وبالوقت اللي بناسبك.")},
        {QStringLiteral("تابع تقدّمك بكل سهولة"), QStringLiteral("assets/svg/onboard2.svg"),
         QStringLiteral("كل واجب، كل امتحان، كل تقييم — كله بمكان واحد. بتقدر تعرف مستواك لحظة "
                        "بلحظة وتشوف كيف عم تتطور.")},
        {QStringLiteral("خليك دايمًا بخطوة لقدّام"), QStringLiteral("assets/svg/onboard3.svg"),
         QStringLiteral("نظامنا بساعدك تعرف شو تعلّمت، شو ضايل، وكيف توصل لهدفك بثقة.")},
    };
}
