#include "features/home/presentation/dialogs/logout_dialog.h"

#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/profile_text.h"
#include "features/repositories.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

std::unique_ptr<QLabel> centredText(const QString& text, double size, int weight,
                                    const QColor& color) {
    auto label = std::make_unique<QLabel>(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(AppSize::getSize(size), weight));
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

}  // namespace

LogoutDialog::LogoutDialog(QWidget* parent)
    : CustomDialog(parent), m_cubit(makeHolder<HomeCubit>(Repositories::home())) {
    setObjectName(QStringLiteral("logoutDialog"));
    m_cubit->provideTo(this);

    auto title =
        centredText(ProfileText::logout(), 20, QFont::Bold, AppColors::typographyHeading());
    title->setObjectName(QStringLiteral("logoutTitle"));
    auto question =
        centredText(ProfileText::logoutQuestion(), 14, QFont::Medium, AppColors::descriptionGrey());
    question->setObjectName(QStringLiteral("logoutQuestion"));

    auto buttons = std::make_unique<QWidget>();
    m_yes = new CustomButton(ProfileText::yes(), buttons.get());
    m_yes->setObjectName(QStringLiteral("logoutYes"));
    m_yes->setColor(AppColors::primary());
    m_no = new CustomButton(ProfileText::no(), buttons.get());
    m_no->setObjectName(QStringLiteral("logoutNo"));
    const QColor red = QColor::fromRgba(0xFFD32F2F);
    m_no->setColor(QColor(Qt::transparent));
    m_no->setTextColor(red);
    m_no->setBorderColor(red);
    // The row follows the reading direction: yes at the start side, no at the end.
    auto* row = new QHBoxLayout(buttons.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSize::width(16));
    row->addWidget(m_yes, 1);
    row->addWidget(m_no, 1);

    // Said in the display language, unlike the fixed texts above: what is left unsent, and that
    // the service could not be reached.
    auto notice = centredText(QString(), 14, QFont::Medium, AppColors::descriptionGrey());
    notice->setObjectName(QStringLiteral("logoutNotice"));
    notice->setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    notice->setVisible(false);
    m_notice = notice.get();
    auto signOutHere =
        std::make_unique<CustomButton>(Localization::text(QStringLiteral("logout.sign_out_here")));
    signOutHere->setObjectName(QStringLiteral("logoutSignOutHere"));
    signOutHere->setColor(QColor::fromRgba(0xFFD32F2F));
    signOutHere->setVisible(false);
    m_signOutHere = signOutHere.get();

    addChild(std::move(title));
    addSpacing(AppSize::height(12));
    addChild(std::move(question));
    addSpacing(AppSize::height(24));
    addChild(std::move(buttons));
    addSpacing(AppSize::height(12));
    addChild(std::move(notice));
    addSpacing(AppSize::height(12));
    addChild(std::move(signOutHere));

    // The safe choice has the focus when the dialog opens.
    setFocusProxy(m_no);

    connect(m_yes, &CustomButton::clicked, this, [cubit = m_cubit.get()] { cubit->logout(); });
    connect(m_no, &CustomButton::clicked, this, [] { AppNavigator::pop(); });
    connect(m_signOutHere, &CustomButton::clicked, this,
            [cubit = m_cubit.get()] { cubit->signOutHere(); });
    connect(m_cubit.get(), &StateHolderBase::stateEmitted, this, &LogoutDialog::redraw);
    redraw();
}

LogoutDialog::~LogoutDialog() {
    // A logout in flight keeps the holder alive; its later emissions are refused.
    m_cubit->close();
}

void LogoutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_no->click();
        return;
    }
    CustomDialog::keyPressEvent(event);
}

void LogoutDialog::redraw() {
    const bool busy = m_cubit->state() == HomeState::LogoutLoading;
    m_yes->setLoading(busy);
    m_signOutHere->setLoading(busy);
    const bool offerHere =
        m_cubit->state() == HomeState::LogoutError && m_cubit->logoutUnreachable();
    QStringList lines;
    if (m_cubit->state() == HomeState::LogoutError && m_cubit->reportsUnsent()) {
        lines << Localization::text(QStringLiteral("logout.unsent"));
    }
    if (offerHere) {
        lines << Localization::text(QStringLiteral("logout.unreachable"));
    }
    m_notice->setText(lines.join(QLatin1Char('\n')));
    m_notice->setVisible(!lines.isEmpty());
    m_signOutHere->setVisible(offerHere);
}
