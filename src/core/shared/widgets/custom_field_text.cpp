/*
 * Builds a titled text field: a label above a FieldBox holding a start icon, a line edit and an
 * optional tappable end icon, with an error label below that stays hidden until needed. The
 * options are kept for the widget's lifetime, because validate() later needs the validator and the
 * hint. validate() fills or clears the error label and swaps the edit's accessible description
 * between the error and the hint. An event filter lets the box draw a focus ring only for
 * read-only fields. changeEvent realigns the text when the layout direction flips.
 */
#include "core/shared/widgets/custom_field_text.h"

#include "core/shared/widgets/custom_icon.h"
#include "core/shared/widgets/field_box.h"
#include "core/shared/widgets/focus_ring.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A palette is copied, changed in one role and set back whole, since a widget takes palettes only
// as a unit.
void setTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

}  // namespace

CustomFieldText::CustomFieldText(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("customFieldText"));

    m_label = new QLabel(m_options.label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_label->setFont(AppTheme::font(AppSize::getSize(16), QFont::Medium));
    setTextColor(m_label, QPalette::WindowText, AppColors::fieldLabel());

    const int radius = AppSize::size(12);
    m_box = new FieldBox(AppColors::fieldFill(), radius, this);

    m_prefix = new CustomIcon(m_options.prefixIcon, AppSize::getSize(50), AppSize::getSize(24),
                              AppColors::fieldIcon(), false, m_box);
    m_prefix->setObjectName(QStringLiteral("fieldPrefixIcon"));

    m_edit = new QLineEdit(m_box);
    m_edit->setObjectName(QStringLiteral("fieldEdit"));
    m_edit->setFrame(false);
    m_edit->setFont(AppTheme::font(AppSize::getSize(18), QFont::Normal));
    // With no hint the placeholder is empty.
    m_edit->setPlaceholderText(m_options.hint.value_or(QString()));
    m_edit->setReadOnly(m_options.readOnly);
    // A read-only field shows no caret: its box shows the keyboard's place instead.
    m_edit->installEventFilter(this);
    // Assistive technology reads the title as the field's name and the hint (or the error) as
    // its description.
    m_label->setBuddy(m_edit);
    m_edit->setAccessibleName(m_options.label);
    m_edit->setAccessibleDescription(m_options.hint.value_or(QString()));
    // The echo mode follows obscureText alone. The VisiblePassword keyboard type only adds
    // input-method hints: sensitive data, no prediction, no automatic capitals.
    m_edit->setEchoMode(m_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    if (m_options.keyboardType == KeyboardType::VisiblePassword) {
        m_edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhNoAutoUppercase);
    }
    QPalette palette = m_edit->palette();
    // A transparent base and no auto-fill let the box's rounded fill show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, AppColors::fieldText());
    palette.setColor(QPalette::PlaceholderText, AppColors::fieldHint());
    m_edit->setPalette(palette);
    m_edit->setAutoFillBackground(false);

    // Tall enough for the icon area and for one line of text with its padding.
    const int textHeight = QFontMetrics(m_edit->font()).height() + 2 * AppSize::size(14);
    // The box is the larger of the minimum height and one text line plus padding. For example, a
    // font height of 20 with a pad of 14 gives 20 + 28 = 48.
    m_box->setFixedHeight(qMax(AppSize::height(40), textHeight));

    auto* row = new QHBoxLayout(m_box);
    // The same inner padding on both sides of the text, so that a value never touches the box's
    // edge, whichever side its direction puts it on.
    const int pad = AppSize::size(14);
    // Padding on both sides keeps the text clear of either edge, whichever side it is aligned to.
    m_edit->setTextMargins(pad, 0, pad, 0);
    alignText();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_prefix, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1);
    // Without a suffix option m_suffix stays null, and setSuffixIcon then does nothing.
    if (m_options.suffixIcon) {
        m_suffix = new CustomIcon(*m_options.suffixIcon, AppSize::getSize(50), AppSize::getSize(24),
                                  AppColors::fieldIcon(), false, m_box);
        m_suffix->setObjectName(QStringLiteral("fieldSuffixIcon"));
        m_suffix->setTappable(true);
        connect(m_suffix, &CustomIcon::tapped, this, &CustomFieldText::suffixTapped);
        row->addWidget(m_suffix, 0, Qt::AlignVCenter);
    }

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("fieldError"));
    m_errorLabel->setFont(AppTheme::font(AppSize::getSize(14), QFont::Normal));
    m_errorLabel->setWordWrap(true);
    // Long errors wrap to at most five lines; anything past that is clipped.
    m_errorLabel->setMaximumHeight(QFontMetrics(m_errorLabel->font()).lineSpacing() * 5);
    setTextColor(m_errorLabel, QPalette::WindowText, AppColors::error());
    // Hidden so the error line takes no space until validate() finds an error.
    m_errorLabel->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_label);
    column->addSpacing(AppSize::height(12));
    column->addWidget(m_box);
    column->addSpacing(AppSize::height(4));
    column->addWidget(m_errorLabel);
}

void CustomFieldText::alignText() {
    const Qt::Alignment start =
        layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from mirroring Left and Right, so the side is the one chosen above. A
    // right-to-left widget aligns right even for Latin text.
    m_edit->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

bool CustomFieldText::eventFilter(QObject* watched, QEvent* event) {
    // Only read-only edits get the box's ring, because an editable one already shows a caret. The
    // ring appears only when focus came from the keyboard.
    if (watched == m_edit && m_edit->isReadOnly()) {
        if (event->type() == QEvent::FocusIn) {
            m_box->setFocusRingShown(
                FocusRing::fromKeyboard(static_cast<QFocusEvent*>(event)->reason()));
        } else if (event->type() == QEvent::FocusOut) {
            m_box->setFocusRingShown(false);
        }
    }
    // The base result is returned, so the edit still gets its focus events.
    return QWidget::eventFilter(watched, event);
}

void CustomFieldText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignText();
    }
    QWidget::changeEvent(event);
}

QString CustomFieldText::text() const {
    return m_edit->text();
}

void CustomFieldText::setText(const QString& text) {
    m_edit->setText(text);
}

void CustomFieldText::setObscureText(bool obscure) {
    // Changes only the echo mode; the input-method hints set at construction stay.
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

void CustomFieldText::setSuffixIcon(const QString& icon) {
    if (m_suffix) {
        m_suffix->setIcon(icon);
    }
}

bool CustomFieldText::validate() {
    // With no validator the field is always valid. Otherwise the validator returns an error text
    // or nullopt.
    m_error = m_options.validator ? m_options.validator(m_edit->text()) : std::nullopt;
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // The description is the error if there is one, otherwise the hint, otherwise empty.
    m_edit->setAccessibleDescription(m_error.value_or(m_options.hint.value_or(QString())));
    return !m_error;
}
