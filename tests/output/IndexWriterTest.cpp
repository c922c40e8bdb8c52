// The index of names built on a thread beside the walk: the very files the
// index writes on the walk's own thread, however the entries are cut into
// batches; a write's error comes back on the caller's thread; a writer
// dropped unfinished writes no description; without a thread it still works.
#include "output/parts/IndexWriter.h"
#include "output/parts/NameIndex.h"
#include "output/files/OutputFolder.h"
#include "output/parts/PartFolder.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <map>
#include <string>
#include <system_error>

namespace corvasel {
namespace {

using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

char32_t AsciiFold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Small parts and chunks, so that the tree below writes many of each while
// the entries are still coming.
const NameIndexLimits Limits{7, 3, 16, 40, 64, 5};

// Folders four deep, each holding files whose names mix letters, Chinese, a
// byte that is no UTF-8 and names far longer than a batch.
void FeedTree(NameSink& sink, int& lastId, int depth)
{
    for (int f = 0; f < 3; ++f) {
        const int id = ++lastId;
        sink.beginFolder(id, depth == 0 && f == 0 ? "報告 " + std::to_string(id) : "Folder " + std::to_string(id));
        if (depth < 3)
            FeedTree(sink, lastId, depth + 1);
        for (int i = 0; i < 12; ++i) {
            std::string name = "File-" + std::to_string(id * 100 + i) + (i % 3 == 0 ? "-資料.TXT" : ".c");
            if (i == 5)
                name += "\xFF";
            if (i == 7)
                name += std::string(300, 'x');
            sink.addFile(name);
        }
        sink.endFolder();
    }
}

// Every file of a folder of parts and its bytes.
std::map<std::string, std::string> Files(const TempTree& tree, const PartFolder& parts)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : FolderEntries(tree.path(parts.name())))
        files[name] = ReadFile(tree.path(parts.name() + "/" + name));
    return files;
}

// The index as NameIndex writes it on the caller's own thread.
std::map<std::string, std::string> DirectIndex()
{
    const TempTree tree;
    const OutputFolder folder{tree.root() + "/", {}};
    const PartFolder parts{folder, "page"};
    NameIndex index(parts, AsciiFold, 4, Limits);
    index.expectEntries(1000);
    int lastId = 0;
    FeedTree(index, lastId, 0);
    index.finish();
    return Files(tree, parts);
}

class IndexWriterTest : public testing::Test {
protected:
    TempTree m_tree;
    OutputFolder m_folder{m_tree.root() + "/", {}};
    PartFolder m_parts{m_folder, "page"};
};

TEST_F(IndexWriterTest, WritesTheFilesTheIndexWritesOnTheCallersThreadHoweverTheBatchesAreCut)
{
    const std::map<std::string, std::string> expected = DirectIndex();
    ASSERT_GT(expected.size(), 40U);
    // A batch of every call, so that the queue's bound is met again and
    // again; batches of a few calls; and the batch the run uses.
    for (const std::size_t batchBytes : {std::size_t{1}, std::size_t{100}, IndexWriter::BatchBytes}) {
        SCOPED_TRACE(testing::Message() << "batches of " << batchBytes << " bytes");
        const TempTree tree;
        const OutputFolder folder{tree.root() + "/", {}};
        const PartFolder parts{folder, "page"};
        IndexWriter writer(parts, AsciiFold, 4, Limits, batchBytes);
        EXPECT_TRUE(writer.threaded());
        writer.expectEntries(1000);
        int lastId = 0;
        FeedTree(writer, lastId, 0);
        writer.finish();
        EXPECT_EQ(Files(tree, parts), expected);
    }
}

// The error is the one the index's write met: its code and its text.
void ExpectCannotCreate(const std::system_error& error, const std::string& fileName)
{
    EXPECT_EQ(error.code(), std::error_code(EEXIST, std::generic_category())) << error.what();
    EXPECT_EQ(std::string(error.what()).find("cannot create "), 0U) << error.what();
    EXPECT_NE(std::string(error.what()).find("/" + fileName), std::string::npos) << error.what();
}

TEST_F(IndexWriterTest, AWritesErrorComesBackAtTheNextHandOffAndAtTheEnd)
{
    // The first nodes' file is written once node 7 comes; the first chunk of
    // the bucket of "fil", on the buckets' own thread, once it is full.
    const std::string bucketFile = "s" + std::to_string(NameIndex::TrigramHash('f', 'i', 'l') & 63) + ".0.js";
    for (const std::string& taken : {std::string("n0.js"), bucketFile}) {
        SCOPED_TRACE(taken);
        const TempTree tree;
        const OutputFolder folder{tree.root() + "/", {}};
        const PartFolder parts{folder, "page"};
        tree.file(parts.name() + "/" + taken, "earlier");
        IndexWriter writer(parts, AsciiFold, 4, Limits, 1);
        writer.beginFolder(1, "Top");
        bool thrown = false;
        for (int i = 0; i < 100000 && !thrown; ++i) {
            try {
                writer.addFile("file " + std::to_string(i));
            } catch (const std::system_error& error) {
                ExpectCannotCreate(error, taken);
                thrown = true;
            }
        }
        EXPECT_TRUE(thrown) << "a hand-off after the failure throws it";
        try {
            writer.finish();
            ADD_FAILURE() << "finish threw nothing";
        } catch (const std::system_error& error) {
            ExpectCannotCreate(error, taken);
        }
        EXPECT_EQ(ReadFile(tree.path(parts.name() + "/" + taken)), "earlier");
        EXPECT_FALSE(Exists(tree.path(parts.name() + "/index.js"))) << "a failed index is not finished";
    }
}

TEST_F(IndexWriterTest, AnErrorOfTheIndexsLastFilesComesBackFromFinish)
{
    m_tree.file(m_parts.name() + "/index.js", "earlier");
    IndexWriter writer(m_parts, AsciiFold, 4, Limits);
    int lastId = 0;
    FeedTree(writer, lastId, 0);
    try {
        writer.finish();
        ADD_FAILURE() << "finish threw nothing";
    } catch (const std::system_error& error) {
        ExpectCannotCreate(error, "index.js");
    }
}

TEST_F(IndexWriterTest, AWriterDroppedUnfinishedEndsWithoutWritingTheDescription)
{
    {
        IndexWriter writer(m_parts, AsciiFold, 4, Limits, 1);
        int lastId = 0;
        FeedTree(writer, lastId, 0);
    }
    EXPECT_FALSE(Exists(m_tree.path(m_parts.name() + "/index.js")));
    EXPECT_FALSE(Exists(m_tree.path(m_parts.name() + "/pairs.js")));
}

// With no thread to spare (no process may be started), the entries are
// indexed on the caller's thread, to the same files.
TEST(IndexWriterWithoutThreadTest, IndexesOnTheCallersThread)
{
    const std::map<std::string, std::string> expected = DirectIndex();
    const std::string failure = test::InChild([&]() -> std::string {
        if (!test::BecomeOrdinaryUser())
            return "cannot give up root";
        const TempTree tree;
        const OutputFolder folder{tree.root() + "/", {}};
        const PartFolder parts{folder, "page"};
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            return "cannot limit the processes";
        IndexWriter writer(parts, AsciiFold, 4, Limits, 100);
        if (writer.threaded())
            return "a thread was started";
        writer.expectEntries(1000);
        int lastId = 0;
        FeedTree(writer, lastId, 0);
        writer.finish();
        return Files(tree, parts) == expected ? "" : "the files differ";
    });
    EXPECT_EQ(failure, "");
}

} // namespace
} // namespace corvasel
