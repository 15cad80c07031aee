/*
 * Runs MyThread against a local HTTP server. The thread downloads a zip archive into a folder,
 * reads a build number from a named text entry, deletes the archive and reports through an
 * ID_DOWNLOADTHREAD_END event. The fixture stores that event in ended; since events are queued, it
 * must pump the event loop after the thread ends before looking at the result.
 */
#include "wxUI/MyThread.h"

#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string zipOf(const Entries& entries) {
    wxMemoryOutputStream memory;
    {
        // The inner scope matters: destroying the zip stream writes the archive's closing
        // directory, without which the bytes copied below would not be a complete zip.
        wxZipOutputStream zip(memory);
        for (const auto& [name, content] : entries) {
            // A trailing slash marks a folder entry, which has no content to write.
            if (!name.empty() && name.back() == '/') {
                zip.PutNextDirEntry(name);
                continue;
            }
            zip.PutNextEntry(name);
            zip.Write(content.data(), content.size());
        }
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

struct Ended {
    int buildNumber = 0;
    wxString failure;
};

class MyThreadTest : public ::testing::Test {
protected:
    dmtest::LocalHttpServer server;
    dmtest::TempDir folder;
    wxEvtHandler receiver;
    // Empty means that no end event has arrived, which differs from an event that carries build
    // number 0.
    std::optional<Ended> ended;

    void SetUp() override {
        receiver.Bind(ID_DOWNLOADTHREAD_END, [this](wxCommandEvent& event) {
            ended = Ended{event.GetInt(), event.GetString()};
        });
    }

    // Queued events reach their handler from the event loop.
    void deliver() { dmtest::pumpEvents(20); }

    std::string archivePath() const { return folder.path() + "/Changelog_Dunmarrow.zip"; }

    // Runs one download of path to its end event (or until the thread ends without one).
    std::optional<Ended> download(const std::string& path, long totalTimeout = 30) {
        // Forgets the event of an earlier download, so a thread that sends none cannot pass with
        // an old result.
        ended.reset();
        MyThread thread(&receiver, "Dunmarrow.txt", server.url(path), folder.path() + "/",
                        "Changelog_Dunmarrow.zip");
        // Both limits are set before the thread starts, as it reads them while running.
        thread.connectTimeoutSeconds = 2;
        thread.totalTimeoutSeconds = totalTimeout;
        EXPECT_EQ(thread.Create(), wxTHREAD_NO_ERROR);
        EXPECT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
        // The thread object lives on this stack, so it has to finish before the function returns.
        // Once it has, its event is already queued and deliver can hand it over.
        thread.Wait();
        deliver();
        EXPECT_FALSE(std::filesystem::exists(archivePath())) << "the archive is always deleted";
        return ended;
    }
};

TEST_F(MyThreadTest, ArchivesGiveTheirBuildNumber) {
    const struct {
        Entries entries;
        // The entry must match by its full name, so a file in a subfolder does not count, and the
        // first of two equal names wins. Text that does not start with a number, or a number too
        // large to hold, gives 0.
        int expected;
    } cases[] = {
        {{{"Dunmarrow.txt", "316\n"}}, 316},
        {{{"notes/", ""}, {"notes/Dunmarrow.txt", "999"}, {"Dunmarrow.txt", "  42 builds"}}, 42},
        {{{"Dunmarrow.txt", "7"}, {"Dunmarrow.txt", "8"}}, 7},
        {{{"sub/Dunmarrow.txt", "316"}}, 0},
        {{{"Other.txt", "316"}}, 0},
        {{{"Dunmarrow.txt", "abc"}}, 0},
        {{{"Dunmarrow.txt", ""}}, 0},
        {{{"Dunmarrow.txt", "99999999999999999999999"}}, 0},
        {{{"Dunmarrow.txt", std::string(100, '1')}}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        server.route("/case.zip", {200, zipOf(cases[i].entries), false});
        const std::optional<Ended> result = download("/case.zip");
        ASSERT_TRUE(result.has_value()) << i;
        EXPECT_EQ(result->buildNumber, cases[i].expected) << i;
        // The failure text stays empty even when the number is 0: the download worked, it just
        // found nothing.
        EXPECT_TRUE(result->failure.empty()) << i;
    }
}

TEST_F(MyThreadTest, FailuresGiveZeroAndTheirText) {
    server.route("/notzip", {200, "this is not a zip archive", false});
    std::optional<Ended> result = download("/notzip");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->buildNumber, 0);
    EXPECT_TRUE(result->failure.empty()) << "a body that is not a zip is a download that found nothing";

    result = download("/missing.zip");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->buildNumber, 0);
    EXPECT_TRUE(result->failure.StartsWith("Unable to download " + server.url("/missing.zip") + " :\n"))
        << result->failure;
    EXPECT_NE(result->failure.Find("404"), wxNOT_FOUND) << result->failure;

    // Ten bytes above the limit are enough to be refused, and the message names the limit itself.
    server.route("/big.zip", {200, std::string(MyThread::kMaxArchiveBytes + 10, 'x'), false});
    result = download("/big.zip");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure,
              wxString::Format("Unable to download %s :\nthe archive is larger than %zu bytes",
                               server.url("/big.zip"), MyThread::kMaxArchiveBytes));
}

TEST_F(MyThreadTest, SilentServerEndsByTheTimeout) {
    server.route("/silent.zip", {200, "", true});
    const auto start = std::chrono::steady_clock::now();
    // The server accepts the request and stays silent, so the total limit of 2 seconds must end
    // the download; the bound of 10 seconds below leaves room for a slow machine.
    const std::optional<Ended> result = download("/silent.zip", 2);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->buildNumber, 0);
    EXPECT_NE(result->failure.Lower().Find("timed out"), wxNOT_FOUND) << result->failure;
    EXPECT_LT(seconds.count(), 10);
}

TEST_F(MyThreadTest, AStopRequestEndsAStalledDownloadWithoutEvent) {
    server.route("/silent.zip", {200, "", true});
    ended.reset();
    MyThread thread(&receiver, "Dunmarrow.txt", server.url("/silent.zip"), folder.path() + "/",
                    "Changelog_Dunmarrow.zip");
    ASSERT_EQ(thread.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
    // Gives the thread time to get into the stalled transfer, so that the stop request interrupts
    // a download in progress and not one that has yet to begin.
    dmtest::pumpEvents(300);
    const auto start = std::chrono::steady_clock::now();
    // Delete asks the thread to stop and blocks until it has. The thread must therefore notice the
    // request during the transfer, as this download has the default time limits.
    EXPECT_EQ(thread.Delete(nullptr, wxTHREAD_WAIT_BLOCK), wxTHREAD_NO_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "closing does not wait long";
    deliver();
    // A stopped download reports nothing, so a window that is closing gets no late event.
    EXPECT_FALSE(ended.has_value());
    EXPECT_FALSE(std::filesystem::exists(archivePath()));
}

TEST(MyThreadParse, LeadingNumberOnly) {
    // Leading blanks are skipped, but a sign is refused. An overflowing number gives 0 instead of
    // the largest value, while 4294967296 (2 to the power 32) must survive, so the result needs
    // more than 32 bits.
    const std::pair<const char*, unsigned long> cases[] = {
        {"316\n", 316},
        {" \t316 and more", 316},
        {"0", 0},
        {"-5", 0},
        {"+5", 0},
        {"x316", 0},
        {"", 0},
        {"99999999999999999999999", 0},
        {"4294967296", 4294967296ul},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(MyThread::ParseBuildNumber(text), expected) << text;
    }
}

} // namespace
