/*
 * Tests AnalyticsClient's append-only log, where each call is expected to add one JSON object per
 * line to analytics.jsonl, holding an "op", the call's arguments and a millisecond "time". The
 * fixture gives each test its own empty temporary folder and makes it the document directory, so
 * the client writes there; lines() reads the file back and parses each line. The tests cover write
 * failures reported to stderr once for each unbroken run of failures, a torn line left in the
 * file, a size limit hit in the middle of a write, and concurrent writers in two processes and in
 * several threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "AnalyticsClient.h"
#include "ChildProcess.h"
#include "NSSearchPath.h"

namespace fs = std::filesystem;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name so no two tests share a log file; remove_all clears
        // anything an earlier run left there.
        folder =
            fs::temp_directory_path() /
            ("zelvo-analytics-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Every path the tests check, including the one in the stderr messages, is folder /
        // "analytics.jsonl", so the client's file follows this directory.
        NSSetDocumentDirectory(folder.string());
    }
    void TearDown() override { fs::remove_all(folder); }

    // nlohmann::json::parse throws on any line that is not whole JSON, so a torn or interleaved
    // line fails the test instead of being counted.
    std::vector<nlohmann::json> lines() {
        std::vector<nlohmann::json> parsed;
        std::ifstream in(folder / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }

    fs::path folder;
};

TEST_F(AnalyticsTest, EachCallAppendsOneJsonLineWithItsOperationArgumentsAndTime) {
    AnalyticsClient::startSession("K7DQ2WZ9M4XA1TB6RN3V");
    AnalyticsClient::logEvent("[ios KY]");
    AnalyticsClient::beginTimedEvent("battle");
    AnalyticsClient::endTimedEvent("battle");
    AnalyticsClient::logError("E42", "line \"one\"\nline two");
    // The 0xff byte is not valid UTF-8; the expectation below wants it written as the UTF-8
    // replacement character, so the line stays parseable JSON.
    AnalyticsClient::logEvent("bad \xff byte");

    const std::vector<nlohmann::json> expected = {
        {{"op", "startSession"}, {"key", "K7DQ2WZ9M4XA1TB6RN3V"}},
        {{"op", "logEvent"}, {"event", "[ios KY]"}},
        {{"op", "beginTimedEvent"}, {"event", "battle"}},
        {{"op", "endTimedEvent"}, {"event", "battle"}},
        {{"op", "logError"}, {"errorId", "E42"}, {"message", "line \"one\"\nline two"}},
        {{"op", "logEvent"}, {"event", "bad \xef\xbf\xbd byte"}},
    };
    std::vector<nlohmann::json> got = lines();
    // ASSERT rather than EXPECT, so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i].contains("time"));
        EXPECT_TRUE(got[i]["time"].is_number_integer());
        EXPECT_GT(got[i]["time"].get<long long>(), 1600000000000LL);  // milliseconds since the epoch
        // The time differs on every run, so once checked it is erased and the rest of the object
        // is compared exactly.
        got[i].erase("time");
        EXPECT_EQ(got[i], expected[i]);
    }
}

TEST_F(AnalyticsTest, AFailingFileIsLoggedOnceAndLaterWritesStillWork) {
    // With the folder gone the file cannot be opened; three failing calls in a row must print
    // exactly one stderr line.
    fs::remove_all(folder);
    testing::internal::CaptureStderr();
    AnalyticsClient::logEvent("a");
    AnalyticsClient::logEvent("b");
    AnalyticsClient::startSession("k");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "analytics: cannot write " + (folder / "analytics.jsonl").string() +
                       ": No such file or directory\n");

    // Once the folder exists again the write succeeds and the file holds only "c": events whose
    // writes failed are not kept for later.
    fs::create_directories(folder);
    AnalyticsClient::logEvent("c");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "c");

    // A new failure after a success is reported again.
    fs::remove_all(folder);
    testing::internal::CaptureStderr();
    AnalyticsClient::logEvent("d");
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AnalyticsTest, ATornLineStaysALineOfItsOwn) {
    // The torn text has no newline; the next entry must still begin a line of its own, which
    // raw[1] parsing as startSession checks.
    const std::string torn = R"({"op":"logEvent","event":"cut sh)";
    const std::string path = (folder / "analytics.jsonl").string();
    // A kill in the middle of a write.
    std::ofstream(path, std::ios::binary) << torn;
    AnalyticsClient::startSession("k");
    // A full disk: the limit lets the first 1000 bytes of the large event through.
    EXPECT_EQ(runInChild(
                  [&] {
                      testing::internal::CaptureStderr();
                      AnalyticsClient::logEvent(std::string(100 * 1024, 'x'));
                      const std::string log = testing::internal::GetCapturedStderr();
                      // Once the limit is lifted, "after" must begin a fresh line after the
                      // 1000-byte fragment instead of continuing it.
                      liftFileSizeLimit();
                      AnalyticsClient::logEvent("after");
                      return log;
                  },
                  fs::file_size(path) + 1000),
              "analytics: cannot write " + path + ": No space left on device\n");

    std::ifstream in(path);
    std::vector<std::string> raw;
    for (std::string line; std::getline(in, line);)
        raw.push_back(line);
    // Four lines: the torn text, the session, the fragment and "after".
    ASSERT_EQ(raw.size(), 4u);
    EXPECT_EQ(raw[0], torn);
    EXPECT_EQ(nlohmann::json::parse(raw[1])["op"], "startSession");
    EXPECT_EQ(raw[2].size(), 1000u);  // the fragment, never truncated
    EXPECT_EQ(nlohmann::json::parse(raw[3])["event"], "after");
}

TEST_F(AnalyticsTest, LinesFromTwoProcessesStayWhole) {
    // Lines longer than a stdio buffer: a line written in parts could be split by the other process.
    const int kEvents = 200;
    auto writer = [](char fill) {
        return runInChild([fill] {
            for (int i = 0; i < kEvents; ++i)
                AnalyticsClient::logEvent(std::string(20000, fill));
            return std::string("done");
        });
    };
    std::string second;
    // One writer runs from a second test thread so that both children write the file at the same
    // time.
    std::thread other([&] { second = writer('b'); });
    EXPECT_EQ(writer('a'), "done");
    other.join();
    EXPECT_EQ(second, "done");
    std::ifstream in(folder / "analytics.jsonl");
    size_t whole = 0;
    for (std::string line; std::getline(in, line);)
        whole += nlohmann::json::accept(line);
    EXPECT_EQ(whole, 2u * kEvents);
}

TEST_F(AnalyticsTest, LinesFromManyThreadsStayWhole) {
    const int kThreads = 4, kEvents = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEvents; ++i)
                AnalyticsClient::logEvent(std::string(200, 'a' + t));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 4 threads times 50 events gives 200 lines.
    EXPECT_EQ(lines().size(), static_cast<size_t>(kThreads * kEvents));  // each line parsed whole
}

}  // namespace
