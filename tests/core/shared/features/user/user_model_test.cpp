#include "core/shared/features/user/models/user_model.h"
#include "support/test_state.h"

#include <QTest>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#define QJ(text) TestState::json(text)

namespace {

boost::json::object parse(const QByteArray& text) {
    return boost::json::parse(text.toStdString()).as_object();
}

QString serialized(const boost::json::object& object) {
    return QString::fromStdString(boost::json::serialize(object));
}

}  // namespace

class UserModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindsAreCheckedExactly_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("id integer") << QJ("{'user':{'id':7}}") << true;
        QTest::newRow("id real") << QJ("{'user':{'id':7.0}}") << true;
        QTest::newRow("id text") << QJ("{'user':{'id':'7'}}") << false;
        QTest::newRow("status true") << QJ("{'user':{'status':true}}") << true;
        QTest::newRow("status 1") << QJ("{'user':{'status':1}}") << false;
        QTest::newRow("status text") << QJ("{'user':{'status':'true'}}") << false;
        QTest::newRow("token number") << QJ("{'token':5}") << false;
        QTest::newRow("user not an object") << QJ("{'user':'me'}") << false;
        QTest::newRow("avatar misspelt the other way is ignored")
            << QJ("{'user':{'avatar':5}}") << true;
        QTest::newRow("avater must be text") << QJ("{'user':{'avater':5}}") << false;
    }
    void kindsAreCheckedExactly() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        bool ok = true;
        try {
            (void)UserModel::fromJson(parse(json));
        } catch (const std::runtime_error&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    void integerAndRealIdentifiersStayApart() {
        const auto integer = UserModel::fromJson(parse(QJ("{'user':{'id':7}}")));
        const auto real = UserModel::fromJson(parse(QJ("{'user':{'id':7.0}}")));
        QCOMPARE(integer.user->id, JsonNumber(qint64(7)));
        QCOMPARE(real.user->id, JsonNumber(7.0));
        QCOMPARE(serialized(real.user->toJson()).left(10), QStringLiteral("{\"id\":7E0,"));
    }

    void toJson_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("only a token") << QJ("{'token':'t'}") << QJ("{'token':'t'}");
        QTest::newRow("user and token null")
            << QJ("{'user':null,'token':null}") << QJ("{'token':null}");
        QTest::newRow("empty user")
            << QJ("{'user':{}}")
            << QJ("{'user':{'id':null,'name':null,'email':null,'username':null,'status':null,"
                  "'type':null,'full_name':null,'grade_room':null,'user_code':null,'gender':null,"
                  "'avater':null},'token':null}");
        // Keys in another order and an unknown key: written back in the record's own order.
        QTest::newRow("full user")
            << QJ("{'token':'tk','user':{'avater':'a.png','gender':'f','user_code':'C1',"
                  "'grade_room':'9B','full_name':'L A','type':'student','status':false,"
                  "'username':'u','email':'e@x','name':'Layan','id':3,'extra':1}}")
            << QJ("{'user':{'id':3,'name':'Layan','email':'e@x','username':'u','status':false,"
                  "'type':'student','full_name':'L A','grade_room':'9B','user_code':'C1',"
                  "'gender':'f','avater':'a.png'},'token':'tk'}");
    }
    void toJson() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QCOMPARE(serialized(UserModel::fromJson(parse(input)).toJson()), QString::fromUtf8(output));
    }
};

QTEST_MAIN(UserModelTest)
#include "user_model_test.moc"
