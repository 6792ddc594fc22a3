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

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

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
    // the service could not be reached, with the offer to sign out on this computer only. Hidden
    // as a whole until there is something to say, so the dialog keeps its look until then.
    auto extra = std::make_unique<QWidget>();
    extra->setObjectName(QStringLiteral("logoutOffline"));
    auto* column = new QVBoxLayout(extra.get());
    column->setContentsMargins(0, AppSize::height(16), 0, 0);
    column->setSpacing(AppSize::height(12));
    m_notice = centredText(QString(), 14, QFont::Medium, AppColors::descriptionGrey()).release();
    m_notice->setObjectName(QStringLiteral("logoutNotice"));
    m_notice->setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(m_notice);
    m_signOutHere = new CustomButton(Localization::text(QStringLiteral("logout.sign_out_here")));
    m_signOutHere->setObjectName(QStringLiteral("logoutSignOutHere"));
    m_signOutHere->setColor(QColor::fromRgba(0xFFD32F2F));
    column->addWidget(m_signOutHere);
    extra->setVisible(false);
    m_extra = extra.get();

    addChild(std::move(title));
    addSpacing(AppSize::height(12));
    addChild(std::move(question));
    addSpacing(AppSize::height(24));
    addChild(std::move(buttons));
    addChild(std::move(extra));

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
    if (busy) {
        // What the last try said stays while the next one runs.
        return;
    }
    const bool offerHere =
        m_cubit->state() == HomeState::LogoutError && m_cubit->logoutUnreachable();
    QStringList lines;
    if (m_cubit->state() == HomeState::LogoutError && m_cubit->reportsUnsent()) {
        lines << Localization::text(QStringLiteral("logout.unsent"));
    }
    if (offerHere) {
        lines << Localization::text(QStringLiteral("logout.unreachable"));
    }
    const QString notice = lines.join(QLatin1Char('\n'));
    const bool changed = notice != m_notice->text();
    m_notice->setText(notice);
    m_notice->setVisible(!lines.isEmpty());
    m_signOutHere->setVisible(offerHere);
    const bool shown = !lines.isEmpty() || offerHere;
    if (shown != m_extra->isVisibleTo(this)) {
        m_extra->setVisible(shown);
        // The dialog takes the height of what it now says, at once: placed later, its scroll
        // area would first overflow and keep a scroll bar it no longer needs.
        updateGeometry();
        if (parentWidget() != nullptr) {
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(parentWidget(), &relayout);
        }
    }
    if (changed && !notice.isEmpty() && QAccessible::isActive()) {
        // Read out at once: the student's focus stays on the button they pressed.
        QAccessibleEvent alert(m_notice, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}
