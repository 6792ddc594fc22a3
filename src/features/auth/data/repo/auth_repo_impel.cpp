#include "features/auth/data/repo/auth_repo_impel.h"

#include "core/helper/json_value_text.h"
#include "core/network/errors/server_failure.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// What the store held under each key a sign-in writes, taken before the first write to it.
using EarlierValues = std::vector<std::pair<QString, std::optional<SettingValue>>>;

void remember(EarlierValues& earlier, const QString& key) {
    for (const auto& entry : earlier) {
        if (entry.first == key) {
            return;
        }
    }
    earlier.emplace_back(key, CacheHelper::get(key));
}

// A sign-in that fails half-way leaves no session behind: the token and user fields it stored are
// taken back, and keys it overwrote get their earlier values.
QCoro::Task<> putBack(EarlierValues earlier) {
    for (auto& entry : earlier) {
        co_await CacheHelper::restore(entry.first, std::move(entry.second));
    }
}

}  // namespace

QCoro::Task<Outcome<UserModel>> AuthRepoImpel::signIn(SignInParam param) {
    EarlierValues earlier;
    std::exception_ptr caught;
    try {
        const boost::json::object fields = param.toJson();
        FormData form = FormData::fromMap(fields);
        const DioResponse response =
            co_await DioHelper::post(QStringLiteral("login"), std::move(form));
        if (response.statusCode != 200) {
            co_return Outcome<UserModel>::failure(ServerFailure::fromResponse(response));
        }
        const auto* body = response.json().if_object();
        const auto* dataValue = body != nullptr ? body->if_contains("data") : nullptr;
        if (dataValue == nullptr || !dataValue->is_object()) {
            throw std::runtime_error("the sign-in answer has no data object");
        }
        const boost::json::object data = dataValue->get_object();
        // Only a text token is kept: nothing else could be sent back as a bearer token.
        if (const auto* token = data.if_contains("token"); token != nullptr && token->is_string()) {
            QString text = JsonValueText::toQString(token->get_string());
            remember(earlier, QStringLiteral("token"));
            co_await CacheHelper::save(QStringLiteral("token"), std::move(text));
        }
        const auto* user = data.if_contains("user");
        if (user == nullptr || !user->is_object()) {
            throw std::runtime_error("the sign-in answer has no user object");
        }
        boost::json::object entries = user->get_object();
        for (const auto& entry : entries) {
            const auto key = entry.key();
            remember(earlier, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        }
        CacheHelper::map(std::move(entries));
        co_return Outcome<UserModel>::success(UserModel::fromJson(data));
    } catch (...) {
        caught = std::current_exception();
    }
    co_await putBack(std::move(earlier));
    co_return Outcome<UserModel>::failure(ServerFailure::fromCatchError(caught));
}
