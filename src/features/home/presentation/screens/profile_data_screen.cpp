/*
 * Lays out five read-only CustomFieldText fields, one per stored user key, in a scrolling column
 * and fills them from the settings store through ProfileText::stored. m_fields and m_keys are
 * appended in the same loop, so index i of one matches index i of the other, and readStore relies
 * on that pairing. The store is read once in the constructor and again on every show.
 */
#include "features/home/presentation/screens/profile_data_screen.h"

#include "core/shared/widgets/navigator_title_bar.h"

#include "core/constant/app_icons.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/vertical_scroll_area.h"
#include "core/style/app_size.h"
#include "features/home/presentation/screens/profile_text.h"

#include <QLineEdit>
#include <QVBoxLayout>

ProfileDataScreen::ProfileDataScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileDataScreen"));
    setWindowTitle(ProfileText::title());
    setProperty(NavigatorTitleBar::kCentredTitle, true);

    // Each pair is a visible label and the store key it shows. The key also names the field's
    // object, for example "profileField_email".
    const QList<QPair<QString, QString>> rows = {
        {ProfileText::nameLabel(), QStringLiteral("name")},
        {ProfileText::usernameLabel(), QStringLiteral("username")},
        {ProfileText::emailLabel(), QStringLiteral("email")},
        {ProfileText::gradeRoomLabel(), QStringLiteral("grade_room")},
        {ProfileText::userCodeLabel(), QStringLiteral("user_code")},
    };

    auto content = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(content.get());
    column->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 24}).toMargins());
    column->setSpacing(AppSize::height(12));
    for (const auto& [label, key] : rows) {
        CustomFieldText::Options options;
        options.label = label;
        // Every field uses the same user icon and the plain text keyboard type.
        options.prefixIcon = AppIcons::user;
        options.keyboardType = CustomFieldText::KeyboardType::Text;
        options.readOnly = true;
        auto* field = new CustomFieldText(options, content.get());
        field->setObjectName(QStringLiteral("profileField_") + key);
        // Read-only text can still be focused, selected and copied; screen readers name it by
        // its title.
        field->lineEdit()->setAccessibleName(label);
        column->addWidget(field);
        m_fields << field;
        m_keys << key;
    }
    // The stretch keeps the fields packed at the top when the window is taller than the column.
    column->addStretch(1);

    auto* scroll = new VerticalScrollArea(std::move(content), this);
    scroll->setObjectName(QStringLiteral("profileDataScroll"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    readStore();
}

void ProfileDataScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    readStore();
}

void ProfileDataScreen::readStore() {
    // Fields and keys are walked by one index; any change to the loop in the constructor must keep
    // both lists the same length and order.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        CustomFieldText* field = m_fields[i];
        // A key with nothing stored shows an empty field.
        field->setText(ProfileText::stored(m_keys[i]));
        // A long value opens at its beginning, not at its end.
        field->lineEdit()->setCursorPosition(0);
    }
}
