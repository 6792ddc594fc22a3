#include "app_startup.h"
#include "core/constant/app_icons.h"
#include "core/helper/app_helper.h"
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/text_lines.h"
#include "core/shared/widgets/toast_notice.h"
#include "core/style/app_theme.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/presentation/widgets/home_header.h"
#include "features/home/presentation/widgets/initials_avatar.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr QChar kNonJoiner(0x200C);
constexpr QChar kJoiner(0x200D);
constexpr QChar kEllipsis(0x2026);
// Qt elides with three dots where the font has no ellipsis: Noto Naskh Arabic, which stands in when
// El Messiri could not be fetched, has none.
const QLatin1String kThreeDots("...");

QByteArray settingsFor(const QString& locale) {
    return QStringLiteral("{\"lang\":\"%1\",\"first_use\":false,\"locale\":\"%2\"}")
        .arg(locale.left(2), locale)
        .toUtf8();
}

// The glyphs the font draws for `text`, sorted, without the invisible ones of format characters.
QList<quint32> glyphsOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs << run.glyphIndexes();
    }
    QTextLayout format(QString(kNonJoiner), font);
    format.beginLayout();
    format.createLine();
    format.endLayout();
    for (const QGlyphRun& run : format.glyphRuns()) {
        for (quint32 invisible : run.glyphIndexes()) {
            glyphs.removeAll(invisible);
        }
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// The columns of `image` that hold a dark (text) pixel: first and last, or {-1, -1}.
std::pair<int, int> darkColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 110) {
                if (first < 0) {
                    first = x;
                }
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The rows that hold ink in columns [from, to] of `image`: the first and the last, or -1.
std::pair<int, int> darkRows(const QImage& image, int from, int to) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = qMax(0, from); x <= qMin(to, image.width() - 1); ++x) {
            if (qGray(image.pixel(x, y)) < 110) {
                if (top < 0) {
                    top = y;
                }
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

}  // namespace

// How texts are shaped, broken and placed: Arabic and Latin, in both screen directions.
class TextDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        AppTheme::loadFonts();
    }
    void cleanup() {
        m_window.reset();
        TestState::reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The toolkit's own texts follow the display locale: the context menu of the user-name field.
    void toolkitTextsFollowTheDisplayLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("ar-EG") << "ar_EG" << true;
        QTest::newRow("en-US") << "en_US" << false;
    }
    void toolkitTextsFollowTheDisplayLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, arabic);
        TestState::reset();
        TestState::writeSettingsFile(settingsFor(locale));
        // Start-up as the program runs it, up to its window.
        std::unique_ptr<QWidget> app = awaitTask(AppStartup::run());
        QVERIFY(app);
        app.reset();
        m_window = std::make_unique<TestWindow>();
        AppNavigator::remove(std::make_unique<SignInScreen>());
        auto* form = m_window->navigator()->currentScreen()->findChild<SignInForm*>();
        QVERIFY(form);
        QLineEdit* userName = form->userNameField()->lineEdit();
        userName->setText(QStringLiteral("student"));
        userName->selectAll();
        std::unique_ptr<QMenu> menu(userName->createStandardContextMenu());
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            }
        }
        QVERIFY(entries.size() >= 5);
        for (const QString& entry : entries) {
            const bool hasArabic = std::any_of(entry.cbegin(), entry.cend(), [](QChar c) {
                return c.script() == QChar::Script_Arabic;
            });
            QVERIFY2(hasArabic == arabic, qPrintable(entry));
        }
        if (!arabic) {
            QVERIFY(entries.contains(QStringLiteral("Undo")));
            QVERIFY(entries.contains(QStringLiteral("Select All")));
        }
    }

    // Initials are drawn letter by letter: never joined into a word or a ligature.
    void initialsAreDrawnAsSeparateLetters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("lam, alef with hamza above") << "ليان أحمد"
                                                    << "لأ";
        QTest::newRow("lam, alef") << "ليلى الشريف"
                                   << "لا";
        QTest::newRow("lam, alef with hamza below") << "لمى إبراهيم"
                                                    << "لإ";
        QTest::newRow("lam, alef with madda") << "لؤي آدم"
                                              << "لآ";
        QTest::newRow("two joining letters") << "بسمة تامر"
                                             << "بت";
        QTest::newRow("Latin") << "Sara Ahmed"
                               << "SA";
        QTest::newRow("one word") << "نور"
                                  << "نو";
    }
    void initialsAreDrawnAsSeparateLetters() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(AppHelper::getInitialsFromName(name), initials);
        const QString drawn = AppHelper::separateLetters(initials);
        QCOMPARE(QString(drawn).remove(kNonJoiner), initials);

        // Shaped, the initials give exactly the glyphs of each letter standing alone.
        const QFont font = AppTheme::font(30, QFont::Bold);
        QList<quint32> alone;
        for (QChar letter : initials) {
            alone << glyphsOf(QString(letter), font);
        }
        std::sort(alone.begin(), alone.end());
        QCOMPARE(glyphsOf(drawn, font), alone);
        // Written plainly, Arabic initials would join (or form a ligature): the check can tell.
        if (initials.at(0).script() == QChar::Script_Arabic) {
            QVERIFY(glyphsOf(initials, font) != alone);
        }

        // Both avatars draw them so, and still report the initials themselves.
        HomeHeader header(name);
        QCOMPARE(header.initials(), initials);
        QCOMPARE(header.drawnInitials(), drawn);
        InitialsAvatar avatar(initials, 100, 30);
        QCOMPARE(avatar.initials(), initials);
        QCOMPARE(avatar.drawnText(), drawn);
    }

    // The same inner padding on both sides of a field's text, and the text at the start side,
    // whatever the direction of the value.
    void fieldTextKeepsItsPadding_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("readOnly");
        const int rtl = Qt::RightToLeft;
        const int ltr = Qt::LeftToRight;
        QTest::newRow("rtl, Latin, read-only") << rtl << "sara.ahmed" << true;
        QTest::newRow("rtl, e-mail, read-only") << rtl << "sara@school.example" << true;
        QTest::newRow("rtl, Arabic, read-only") << rtl << "سارة أحمد" << true;
        QTest::newRow("rtl, Latin, editable") << rtl << "student" << false;
        QTest::newRow("ltr, Arabic, read-only") << ltr << "سارة أحمد" << true;
        QTest::newRow("ltr, Latin, editable") << ltr << "student" << false;
    }
    void fieldTextKeepsItsPadding() {
        QFETCH(int, direction);
        QFETCH(QString, value);
        QFETCH(bool, readOnly);
        QWidget frame;
        frame.setLayoutDirection(static_cast<Qt::LayoutDirection>(direction));
        auto* field = new CustomFieldText(
            {.label = QStringLiteral("label"), .prefixIcon = AppIcons::user, .readOnly = readOnly},
            &frame);
        field->setText(value);
        frame.resize(340, 140);
        field->resize(340, 140);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QWidget* box = field->lineEdit()->parentWidget();
        const QImage image = box->grab().toImage();
        const auto [first, last] = darkColumns(image);
        QVERIFY(first >= 0);
        const int pad = 14;
        const int icon = 50;
        const int width = image.width() / qRound(image.devicePixelRatio());
        if (direction == Qt::RightToLeft) {
            // Starts by the icon on the right, and keeps clear of the left edge.
            QVERIFY2(qAbs(last - (width - icon - pad)) <= 8, qPrintable(QString::number(last)));
            QVERIFY2(first >= pad, qPrintable(QString::number(first)));
        } else {
            QVERIFY2(qAbs(first - (icon + pad)) <= 8, qPrintable(QString::number(first)));
            QVERIFY2(last <= width - pad, qPrintable(QString::number(last)));
        }
    }

    // A word too wide for a line is broken inside; an ellipsis only ever ends the last line.
    void linesBreakLongWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("ellipsis");
        QTest::addColumn<int>("lines");
        QTest::newRow("Arabic word, cut")
            << "الإحصاءوالاحتمالاتالمتقدمة" << 70.0 << 2 << false << 2;
        QTest::newRow("caption, cut") << "الإحصاء والاحتمالات" << 60.0 << 2 << false << 2;
        QTest::newRow("Latin word, ellipsis")
            << "Supercalifragilisticexpialidocious" << 80.0 << 2 << true << 2;
        QTest::newRow("words fit, no limit") << "one two three four" << 90.0 << 0 << true << 2;
        QTest::newRow("short text") << "الجبر" << 200.0 << 2 << true << 1;
    }
    void linesBreakLongWords() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, maxLines);
        QFETCH(bool, ellipsis);
        QFETCH(int, lines);
        const QFont font = AppTheme::font(16, QFont::Medium);
        const auto overflow = ellipsis ? TextLines::Overflow::Ellipsis : TextLines::Overflow::Cut;
        for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            const QStringList shown =
                TextLines::layout(text, font, width, maxLines, overflow, direction);
            QCOMPARE(shown.size(), lines);
            QString joined;
            for (qsizetype i = 0; i < shown.size(); ++i) {
                QString line = shown[i];
                QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= width + 0.5,
                         qPrintable(line));
                if (line.contains(kEllipsis) || line.endsWith(kThreeDots)) {
                    QCOMPARE(i, shown.size() - 1);
                    QVERIFY(ellipsis);
                    line = line.endsWith(kThreeDots) ? line.chopped(kThreeDots.size())
                                                     : line.remove(kEllipsis);
                }
                joined += line.remove(kJoiner);
            }
            // What is shown is the text's beginning, broken where the width ends.
            QVERIFY2(
                QString(text).remove(QLatin1Char(' ')).startsWith(joined.remove(QLatin1Char(' '))),
                qPrintable(joined));
        }
        // A broken Arabic word keeps its joined forms on both sides of the break.
        if (text.startsWith(QStringLiteral("الإحصاءو"))) {
            const QStringList shown =
                TextLines::layout(text, font, width, maxLines, overflow, Qt::RightToLeft);
            QVERIFY(shown[0].endsWith(kJoiner));
            QVERIFY(shown[1].startsWith(kJoiner));
        }
    }

    // A notice without right-to-left letters (a service's own English message) is laid out in
    // its own direction, its full stop at its end, and still starts at the screen's start side;
    // one with Arabic follows the screen. Told apart by the glyph at the right end of the ink:
    // a full stop has ink only low in the line.
    void noticeTextKeepsItsOwnDirection_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("stopAtTheRight");
        QTest::addColumn<bool>("onTheRight");
        QTest::newRow("English in an Arabic notice")
            << "Unauthenticated." << int(Qt::RightToLeft) << true << true;
        QTest::newRow("English in an English notice")
            << "Unauthenticated." << int(Qt::LeftToRight) << true << false;
        QTest::newRow("Arabic in an Arabic notice")
            << "انتهت الجلسة." << int(Qt::RightToLeft) << false << true;
    }
    void noticeTextKeepsItsOwnDirection() {
        QFETCH(QString, message);
        QFETCH(int, direction);
        QFETCH(bool, stopAtTheRight);
        QFETCH(bool, onTheRight);
        QWidget frame;
        frame.setLayoutDirection(static_cast<Qt::LayoutDirection>(direction));
        frame.resize(360, 120);
        auto* toast = new ToastNotice(message, Qt::white, &frame);
        toast->setGeometry(0, 0, 360, 60);
        auto* label = toast->findChild<ElidedLabel*>();
        QVERIFY(label);
        label->setColor(Qt::black);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QImage image = label->grab().toImage();
        const auto [first, last] = darkColumns(image);
        QVERIFY(first >= 0);
        const auto [inkTop, inkBottom] = darkRows(image, first, last);
        const auto [endTop, endBottom] = darkRows(image, last - 1, last);
        const bool lowOnly = endTop > (inkTop + inkBottom) / 2;
        QVERIFY2(lowOnly == stopAtTheRight, qPrintable(QStringLiteral("ink %1-%2, right end %3-%4")
                                                           .arg(inkTop)
                                                           .arg(inkBottom)
                                                           .arg(endTop)
                                                           .arg(endBottom)));
        if (onTheRight) {
            QVERIFY2(image.width() - last <= 6, qPrintable(QString::number(last)));
        } else {
            QVERIFY2(first <= 6, qPrintable(QString::number(first)));
        }
    }

    // Notices and the greeting take their direction from the screen: a line in Latin letters
    // still starts at the start side of a right-to-left screen. A fixed text in one language
    // (the onboarding's Arabic) keeps its own direction in any screen.
    void wrappedTextsStartAtTheScreensStartSide_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("onTheRight");
        QTest::newRow("toast, rtl") << "toast" << int(Qt::RightToLeft) << true;
        QTest::newRow("toast, ltr") << "toast" << int(Qt::LeftToRight) << false;
        QTest::newRow("greeting, rtl") << "greeting" << int(Qt::RightToLeft) << true;
        QTest::newRow("greeting, ltr") << "greeting" << int(Qt::LeftToRight) << false;
        QTest::newRow("fixed Arabic, ltr") << "fixed" << int(Qt::LeftToRight) << true;
        QTest::newRow("fixed Latin, rtl") << "fixed Latin" << int(Qt::RightToLeft) << false;
    }
    void wrappedTextsStartAtTheScreensStartSide() {
        QFETCH(QString, what);
        QFETCH(int, direction);
        QFETCH(bool, onTheRight);
        QWidget frame;
        frame.setLayoutDirection(static_cast<Qt::LayoutDirection>(direction));
        frame.resize(360, 120);
        ElidedLabel* label = nullptr;
        if (what.startsWith(QLatin1String("fixed"))) {
            label = new ElidedLabel(what == QLatin1String("fixed") ? QStringLiteral("تعلّم. تطوّر.")
                                                                   : QStringLiteral("Learn."),
                                    3, &frame);
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            label->setGeometry(0, 0, 360, 60);
        } else if (what == QLatin1String("toast")) {
            auto* toast = new ToastNotice(QStringLiteral("username: required"), Qt::white, &frame);
            toast->setGeometry(0, 0, 360, 60);
            label = toast->findChild<ElidedLabel*>();
        } else {
            auto* header = new HomeHeader(QStringLiteral("Layan Ahmad"), &frame);
            header->setGeometry(0, 0, 360, 100);
            label = header->findChild<ElidedLabel*>(QStringLiteral("homeGreeting"));
        }
        QVERIFY(label);
        label->setColor(Qt::black);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QStringList lines = label->shownLines();
        QVERIFY(!lines.isEmpty());
        // The last line: the message, the name under the greeting, or the fixed text.
        const QImage image = label->grab().toImage();
        const int lineHeight = label->fontMetrics().lineSpacing();
        const int top = (label->height() - static_cast<int>(lines.size()) * lineHeight) / 2 +
                        static_cast<int>(lines.size() - 1) * lineHeight;
        const QImage lastLine = image.copy(0, qMax(0, top), image.width(), lineHeight);
        const auto [first, last] = darkColumns(lastLine);
        QVERIFY(first >= 0);
        if (onTheRight) {
            QVERIFY2(label->width() - last <= 6, qPrintable(QString::number(last)));
        } else {
            QVERIFY2(first <= 6, qPrintable(QString::number(first)));
        }
    }

private:
    std::unique_ptr<TestWindow> m_window;
};

QTEST_MAIN(TextDisplayTest)
#include "text_display_test.moc"
