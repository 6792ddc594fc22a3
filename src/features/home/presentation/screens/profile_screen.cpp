/*
 * Builds the profile page: an initials avatar, the stored name and e-mail, and three rows in a
 * scrolling column. The detail row pushes ProfileDataScreen, the downloads row pushes
 * DownloadsScreen, and the logout row shows LogoutDialog through AppNavigator::dialog. readStore
 * fills the avatar and labels from the settings store in the constructor and again on each show,
 * so a screen that comes back into view shows current values.
 */
#include "features/home/presentation/screens/profile_screen.h"

#include "core/constant/app_icons.h"
#include "core/helper/app_helper.h"
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/vertical_scroll_area.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/home/presentation/dialogs/logout_dialog.h"
#include "features/home/presentation/screens/downloads_screen.h"
#include "features/home/presentation/screens/profile_data_screen.h"
#include "features/home/presentation/screens/profile_text.h"
#include "features/home/presentation/widgets/initials_avatar.h"
#include "features/home/presentation/widgets/profile_row.h"

#include <QVBoxLayout>

ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileScreen"));
    // The same fixed Arabic title in every language.
    setWindowTitle(ProfileText::title());
    setProperty(NavigatorTitleBar::kCentredTitle, true);

    auto content = std::make_unique<QWidget>();
    // The avatar starts with no initials; readStore sets them from the stored name.
    m_avatar =
        new InitialsAvatar(QString(), AppSize::size(100), AppSize::getSize(30), content.get());

    // A name may take two lines before it is cut, unlike the one-line address below.
    m_name = new ElidedLabel(QString(), 2, content.get());
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setFont(AppTheme::font(AppSize::getSize(16), QFont::Bold));
    m_name->setColor(AppColors::typographyHeading());
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // An address is one long word: one line, cut with an ellipsis (the detail screen shows it
    // whole).
    m_email = new ElidedLabel(QString(), 1, content.get());
    m_email->setObjectName(QStringLiteral("profileEmail"));
    m_email->setFont(AppTheme::font(AppSize::getSize(16), QFont::Normal));
    m_email->setColor(AppColors::typographyHeading());
    m_email->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_details = new ProfileRow(AppIcons::user, ProfileText::title(), content.get());
    m_details->setObjectName(QStringLiteral("profileDetailsRow"));
    m_downloads = new ProfileRow(
        AppIcons::download, Localization::text(QStringLiteral("downloads.title")), content.get());
    m_downloads->setObjectName(QStringLiteral("profileDownloadsRow"));
    m_logout = new ProfileRow(AppIcons::signOut, ProfileText::logout(), content.get());
    m_logout->setObjectName(QStringLiteral("profileLogoutRow"));

    // Each click builds a new screen or dialog, so nothing is kept between visits. The connections
    // use this screen as context and end with it.
    connect(m_details, &ProfileRow::clicked, this,
            [] { AppNavigator::push(std::make_unique<ProfileDataScreen>()); });
    connect(m_downloads, &ProfileRow::clicked, this,
            [] { AppNavigator::push(std::make_unique<DownloadsScreen>()); });
    connect(m_logout, &ProfileRow::clicked, this,
            [] { AppNavigator::dialog(std::make_unique<LogoutDialog>()); });

    auto* column = new QVBoxLayout(content.get());
    column->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 24}).toMargins());
    // Spacing is zero so the addSpacing calls below set every gap: 16 under the avatar, 4 between
    // name and e-mail, 32 before the rows and 16 between rows, each scaled by AppSize::height.
    column->setSpacing(0);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(AppSize::height(16));
    column->addWidget(m_name);
    column->addSpacing(AppSize::height(4));
    column->addWidget(m_email);
    column->addSpacing(AppSize::height(32));
    column->addWidget(m_details);
    column->addSpacing(AppSize::height(16));
    column->addWidget(m_downloads);
    column->addSpacing(AppSize::height(16));
    column->addWidget(m_logout);
    column->addStretch(1);

    auto* scroll = new VerticalScrollArea(std::move(content), this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    readStore();
}

void ProfileScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    readStore();
}

void ProfileScreen::readStore() {
    const QString name = ProfileText::stored(QStringLiteral("name"));
    const QString email = ProfileText::stored(QStringLiteral("email"));
    // Initials are derived from the stored name; an empty name passes an empty string to
    // getInitialsFromName.
    m_avatar->setInitials(AppHelper::getInitialsFromName(name));
    m_name->setText(name);
    // Accessible names and tooltips carry the full text, because the labels may show it cut short.
    m_name->setAccessibleName(name);
    m_email->setText(email);
    m_email->setAccessibleName(email);
    m_name->setToolTip(name);
    m_email->setToolTip(email);
}
