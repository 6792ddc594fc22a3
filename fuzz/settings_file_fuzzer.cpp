// Any bytes as the settings file: the loader refuses cleanly or gives a store that writes itself
// back to a file it loads again unchanged.
#include "core/network/local/cache/settings_store.h"

#include <boost/json/serialize.hpp>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString origin = QStringLiteral("settings.json");
    try {
        const boost::json::object values = SettingsStore::parse(
            std::string_view(reinterpret_cast<const char*>(data), size), origin);
        const std::string written = boost::json::serialize(values);
        if (SettingsStore::parse(written, origin) != values) {
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
