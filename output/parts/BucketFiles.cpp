#include "BucketFiles.h"

#include "PartFolder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>

namespace corvasel {

namespace {

constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint32_t LongQuotient = 16;

// The Rice parameter that suits differences of this mean.
int RiceBitsFor(double mean)
{
    const double scaled = mean * std::log(2.0);
    return scaled < 2 ? 0 : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(scaled))) - 1;
}

} // namespace

BucketFiles::BucketFiles(const PartFolder& folder, BucketEncoder& encoder, std::string prefix, std::string statement, Limits limits)
    : m_folder(folder)
    , m_encoder(encoder)
    , m_prefix(std::move(prefix))
    , m_statement(std::move(statement))
    , m_limits(limits)
{
    m_limits.pending = std::max<std::size_t>(m_limits.pending, 1);
}

void BucketFiles::AppendNumber(std::string& out, std::uint64_t value)
{
    while (value >= 32) {
        out += Digits[32 + (value & 31)];
        value >>= 5;
    }
    out += Digits[value];
}

void BucketFiles::resize(std::uint32_t count)
{
    m_pending.resize(count);
    m_added.resize(count, -1);
}

void BucketFiles::add(std::uint32_t index, std::uint32_t value)
{
    if (m_added[index] == value)
        return;
    m_added[index] = value;
    m_pending[index].push_back(value);
    if (++m_pendingCount >= m_limits.pending)
        handOver(false);
}

void BucketFiles::finish()
{
    handOver(true);
    m_encoder.finish();
}

// The waiting numbers go to the encoder in one batch, bucket after bucket;
// each bucket's list keeps its room for the next.
void BucketFiles::handOver(bool last)
{
    auto batch = std::make_shared<Batch>();
    batch->buckets = count();
    batch->last = last;
    batch->values.reserve(m_pendingCount);
    for (std::uint32_t i = 0; i < count(); ++i) {
        std::vector<std::uint32_t>& pending = m_pending[i];
        if (pending.empty())
            continue;
        batch->values.insert(batch->values.end(), pending.begin(), pending.end());
        batch->ends.emplace_back(i, static_cast<std::uint32_t>(batch->values.size()));
        pending.clear();
    }
    m_pendingCount = 0;
    m_encoder.handOver([this, batch](const StopCheck& stop) { encode(*batch, stop); });
}

void BucketFiles::encode(const Batch& batch, const StopCheck& stop)
{
    m_buckets.resize(std::max<std::size_t>(m_buckets.size(), batch.buckets));
    std::uint32_t from = 0;
    for (const auto& [bucket, end] : batch.ends) {
        encodeBucket(bucket, std::span(batch.values).subspan(from, end - from), stop);
        from = end;
    }
    if (batch.last) {
        for (std::uint32_t i = 0; i < m_buckets.size(); ++i)
            if (m_buckets[i].chunkCount > 0)
                endChunk(i, stop);
        m_held = 0;
    } else if (m_held > m_limits.heldCharacters) {
        for (std::uint32_t i = 0; i < m_buckets.size(); ++i)
            if (!m_buckets[i].text.empty())
                writeChunkText(i, stop);
        m_held = 0;
    }
}

// Adds the bucket's numbers to its chunks, ending each that is full; the
// chunk under way goes on at the next batch.
void BucketFiles::encodeBucket(std::uint32_t index, std::span<const std::uint32_t> values, const StopCheck& stop)
{
    Bucket& bucket = m_buckets[index];
    m_held -= bucket.text.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (bucket.chunkCount == 0)
            openChunk(index, values, i);
        else
            addToChunk(bucket, values[i]);
        bucket.last = values[i];
        if (bucket.characters >= m_limits.chunkCharacters)
            endChunk(index, stop);
    }
    bucket.count += values.size();
    m_held += bucket.text.size();
}

// A chunk opens with its first number, and a Rice parameter for the gaps of
// the nodes that follow it here, or of the bucket so far where few do.
void BucketFiles::openChunk(std::uint32_t index, std::span<const std::uint32_t> values, std::size_t from)
{
    Bucket& bucket = m_buckets[index];
    const std::uint32_t first = values[from];
    const std::size_t following = values.size() - from - 1;
    double mean = 0.0;
    if (following >= 8 || bucket.count + from == 0)
        mean = following == 0 ? static_cast<double>(first) : static_cast<double>(values.back() - first) / static_cast<double>(following);
    else
        mean = static_cast<double>(bucket.last) / static_cast<double>(bucket.count + from);
    bucket.riceBits = RiceBitsFor(mean);
    bucket.firsts.push_back(first);
    bucket.chunkCount = 1;
    bucket.characters = 0;
    bucket.text = m_statement + "(" + std::to_string(index) + ", " + std::to_string(bucket.firsts.size() - 1) + ", " + std::to_string(first) + ", "
        + std::to_string(bucket.riceBits) + ", \"";
}

// Bits go in, highest first, up to 32 at a time; each six make a character.
void BucketFiles::putBits(Bucket& bucket, std::uint32_t value, int count)
{
    bucket.bits = bucket.bits << count | value;
    bucket.bitCount += count;
    while (bucket.bitCount >= 6) {
        bucket.bitCount -= 6;
        bucket.text += Digits[(bucket.bits >> bucket.bitCount) & 63];
        ++bucket.characters;
    }
    bucket.bits &= (std::uint64_t{1} << bucket.bitCount) - 1;
}

// A gap far above the chunk's mean (a folder of such names, then none for
// long) would take as many bits as it is long in unary: past LongQuotient
// ones, the rest of the quotient follows as an Elias gamma code.
void BucketFiles::addToChunk(Bucket& bucket, std::uint32_t value)
{
    const int k = bucket.riceBits;
    const std::uint32_t gap = value - bucket.last - 1;
    const std::uint32_t quotient = gap >> k;
    if (quotient < LongQuotient) {
        // Q ones and a zero.
        putBits(bucket, ((std::uint32_t{1} << quotient) - 1) << 1, static_cast<int>(quotient) + 1);
    } else {
        const std::uint32_t rest = quotient - LongQuotient + 1;
        const int width = static_cast<int>(std::bit_width(rest));
        putBits(bucket, (std::uint32_t{1} << LongQuotient) - 1, static_cast<int>(LongQuotient));
        putBits(bucket, 0, width - 1);
        putBits(bucket, rest, width);
    }
    if (k > 0)
        putBits(bucket, gap & ((std::uint32_t{1} << k) - 1), k);
    ++bucket.chunkCount;
}

void BucketFiles::endChunk(std::uint32_t index, const StopCheck& stop)
{
    Bucket& bucket = m_buckets[index];
    if (bucket.bitCount > 0) {
        bucket.text += Digits[static_cast<std::size_t>(bucket.bits << (6 - bucket.bitCount))];
        bucket.bits = 0;
        bucket.bitCount = 0;
    }
    bucket.text += "\", " + std::to_string(bucket.chunkCount) + ")\r\n";
    writeChunkText(index, stop);
    bucket.chunkCount = 0;
    bucket.chunkWritten = false;
}

// The chunk's text so far goes to its file, made by its first piece; the
// text's memory goes with it.
void BucketFiles::writeChunkText(std::uint32_t index, const StopCheck& stop)
{
    Bucket& bucket = m_buckets[index];
    const std::string name = m_prefix + std::to_string(index) + "." + std::to_string(bucket.firsts.size() - 1) + ".js";
    if (bucket.chunkWritten)
        m_folder.append(name, bucket.text, stop);
    else
        m_folder.write(name, bucket.text, stop);
    bucket.chunkWritten = true;
    bucket.text = std::string();
}

std::string BucketFiles::table() const
{
    std::string table;
    for (std::uint32_t bucket = 0; bucket < m_buckets.size(); ++bucket)
        appendTable(table, bucket);
    return table;
}

void BucketFiles::appendTable(std::string& out, std::uint32_t bucket) const
{
    const Bucket& listed = m_buckets[bucket];
    AppendNumber(out, listed.firsts.size());
    AppendNumber(out, listed.count);
    std::uint32_t before = 0;
    for (const std::uint32_t first : listed.firsts) {
        AppendNumber(out, first - before);
        before = first;
    }
}

} // namespace corvasel
