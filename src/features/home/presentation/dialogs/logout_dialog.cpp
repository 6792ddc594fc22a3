#include "features/home/presentation/dialogs/logout_dialog.h"

#include "core/helper/app_navigator.h"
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

    addChild(std::move(title));
    addSpacing(AppSize::height(12));
    addChild(std::move(question));
    addSpacing(AppSize::height(24));
    addChild(std::move(buttons));

    // The safe choice has the focus when the dialog opens.
    setFocusProxy(m_no);

    connect(m_yes, &CustomButton::clicked, this, [cubit = m_cubit.get()] { cubit->logout(); });
    connect(m_no, &CustomButton::clicked, this, [] { AppNavigator::pop(); });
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
    m_yes->setLoading(m_cubit->state() == HomeState::LogoutLoading);
}
