// Record conversion against parsing, in lessons per second (Google Benchmark):
//   parse/N          boost::json::parse of a lessons array of N records (the reference)
//   json_text/N      JsonText::parse, the program's parser (exact reals)
//   from_json_list/N LessonModel::fromJsonList on the parsed array

#include "core/helper/json_text.h"
#include "features/home/data/models/lesson_model.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <string>

namespace {

// A lessons array like the service's: every field present, Arabic names, a real duration now
// and then.
std::string lessonsText(int count) {
    boost::json::array lessons;
    lessons.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        boost::json::object lesson;
        lesson["id"] = 100000 + i;
        lesson["name"] = "الدرس " + std::to_string(i + 1) + ": المعادلات الخطية";
        lesson["description"] = "شرح مفصّل مع أمثلة محلولة وتمارين للتدريب في نهاية الدرس.";
        lesson["status"] = true;
        lesson["unit"] = "الوحدة الأولى: الجبر";
        lesson["progress"] = i % 3 == 0;
        if (i % 7 == 0) {
            lesson["period_in_seconds"] = 600.5 + i;
        } else {
            lesson["period_in_seconds"] = 600 + i;
        }
        lesson["formatted_period"] = "10:" + std::to_string(10 + i % 50);
        lessons.push_back(std::move(lesson));
    }
    return boost::json::serialize(lessons);
}

void parse(benchmark::State& state) {
    const std::string text = lessonsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void jsonText(benchmark::State& state) {
    const std::string text = lessonsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonText::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fromJsonList(benchmark::State& state) {
    const boost::json::value json = JsonText::parse(lessonsText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LessonModel::fromJsonList(json));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(parse)->Name("parse")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(jsonText)->Name("json_text")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(fromJsonList)
    ->Name("from_json_list")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
