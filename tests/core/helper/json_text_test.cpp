/*
 * Checks `JsonText::parse` against text written by Boost.JSON's serializer. Reals must read back
 * unchanged, kinds and key order must survive, and malformed text must fail both through an error
 * code and through an exception.
 */
#include "core/helper/json_text.h"

#include <QTest>
#include <boost/json/serialize.hpp>
#include <random>

class JsonTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every real the program writes reads back as the same real, so stored values never drift.
    void realsReadBackExactly() {
        // The fixed seed gives the same 20,000 reals on every run, so a failure can be repeated.
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> spread(-1000.0, 1000.0);
        for (int i = 0; i < 20000; ++i) {
            const double real = spread(random);
            const std::string text = boost::json::serialize(boost::json::value(real));
            const boost::json::value read = JsonText::parse(text);
            // The serialized text is the failure message, so a real that does not read back is
            // shown as written.
            QVERIFY2(read.is_double() && read.get_double() == real, text.c_str());
        }
    }

    void keepsKindsAndOrder() {
        const auto value = JsonText::parse(
            "{\"b\":1,\"a\":[2.5,\"x\",null,true,18446744073709551615],\"c\":{\"d\":-3}}");
        // Keys come back in their written order (b, a, c), not sorted; 2.5 is written back as
        // `2.5E0`, the serializer's form for a double.
        QCOMPARE(QByteArray::fromStdString(boost::json::serialize(value)),
                 QByteArray("{\"b\":1,\"a\":[2.5E0,\"x\",null,true,18446744073709551615],"
                            "\"c\":{\"d\":-3}}"));
        QVERIFY(value.at("b").is_int64());
        // The largest unsigned 64-bit value does not fit int64, so it must stay uint64 rather than
        // become a double.
        QVERIFY(value.at("a").at(4).is_uint64());
        QVERIFY(JsonText::parse("1e400").is_double());
    }

    void refusesMalformedText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("truncated") << QByteArray("{\"a\":[1,2");
        QTest::newRow("trailing data") << QByteArray("{} {}");
        QTest::newRow("bad literal") << QByteArray("[tru]");
        QTest::newRow("invalid UTF-8") << QByteArray("\"\xff\xfe\"");
        // A hundred nested arrays are refused as too deep, so the parser's depth limit is below
        // 100.
        QTest::newRow("too deep") << QByteArray(100, '[') + QByteArray(100, ']');
    }
    void refusesMalformedText() {
        QFETCH(QByteArray, text);
        // With an error code the failure is reported there and the value is null; without one the
        // same text throws `std::runtime_error`.
        boost::system::error_code ec;
        const auto value = JsonText::parse(text.toStdString(), ec);
        QVERIFY(ec);
        QVERIFY(value.is_null());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, JsonText::parse(text.toStdString()));
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "json_text_test.moc"
