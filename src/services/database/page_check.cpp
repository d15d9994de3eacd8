/*
 * Checks the structure of an SQLite database file by reading its pages directly, and runs SQLite's
 * own quick_check table by table through a connection. The page walk starts with the schema's tree
 * on one thread, collects the other root pages from its rows, walks those trees on several
 * threads, then follows the free list and finally looks for pages that nothing referred to. The
 * threads share one bitmap of claimed pages, one list of findings and one queue of pages to visit.
 * A full list of findings stops the walk. The page counts it gathers per tree can then be used to
 * order the table checks by size.
 */
#include "services/database/page_check.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace integrity {

namespace {

// Multi-byte numbers in the file are big-endian, so they are put together byte by byte and do not
// depend on the machine's byte order or on alignment.
quint32 get2(const unsigned char *at)
{
    return (quint32(at[0]) << 8) | at[1];
}

quint32 get4(const unsigned char *at)
{
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | at[3];
}

// A varint of the file format at `at`, reading no further than `end`; its length, 0 when cut off.
inline int getVarint(const unsigned char *at, const unsigned char *end, quint64 &value)
{
    // Shortcut for the one-byte case, a value below 128, which needs no loop.
    if (at < end && !(*at & 0x80)) {
        value = *at;
        return 1;
    }
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end)
            return 0;
        // The ninth byte gives all eight of its bits, the earlier ones seven each: 8 * 7 + 8 = 64.
        if (i == 8) {
            value = (value << 8) | at[i];
            return 9;
        }
        // The bytes 0x81 0x00 give 1, then (1 << 7) | 0 = 128, with length 2.
        value = (value << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// Pages read by position; each thread has its own handle.
class PageFile
{
public:
    // A failed open is not reported here; it shows as read() returning false, which the callers
    // turn into a finding.
    PageFile(const QString &path, quint32 pageSize)
        : m_pageSize(pageSize)
    {
#ifdef Q_OS_UNIX
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
#else
        m_file.setFileName(path);
        m_file.open(QIODevice::ReadOnly);
#endif
    }
    ~PageFile()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // The first `bytes` of the page (the whole page by default).
    bool read(quint32 page, unsigned char *into, quint32 bytes = 0)
    {
        // Pages count from 1, so page 3 of a 4096-byte-page file starts at 8192. Page 0 would wrap
        // around; the callers pass page numbers that claim() has accepted.
        const qint64 offset = qint64(page - 1) * m_pageSize;
        if (bytes == 0 || bytes > m_pageSize)
            bytes = m_pageSize;
#ifdef Q_OS_UNIX
        if (m_fd < 0)
            return false;
        size_t done = 0;
        // pread may return fewer bytes than asked, so it is repeated until the request is filled.
        // End of file and errors both fail the read.
        while (done < bytes) {
            const ssize_t got = ::pread(m_fd, into + done, bytes - done, off_t(offset + qint64(done)));
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
#else
        return m_file.isOpen() && m_file.seek(offset)
            && m_file.read(reinterpret_cast<char *>(into), bytes) == qint64(bytes);
#endif
    }

private:
    quint32 m_pageSize;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    QFile m_file;
#endif
};

// Unknown is for root pages whose type has not been read yet; their children get the kind found on
// the parent.
enum class Kind : quint8 { Unknown, Table, Index };

// One page still to be checked, with what its parent already fixed about it: the tree, as an index
// into Checker::trees, the depth below the root, the kind, and the range its rowids must lie in.
struct Visit
{
    quint32 page;
    quint32 tree;
    int depth;
    Kind kind;
    // Rowid bounds of a table page: above `low`, at most `high`.
    bool hasLow;
    bool hasHigh;
    qint64 low;
    qint64 high;
};

// Shared by the threads that walk this tree. leafDepth is -1 until the first leaf sets it. The
// page count covers b-tree pages, not overflow pages.
struct Tree
{
    explicit Tree(quint32 rootPage) : root(rootPage) { }
    quint32 root;
    std::atomic<int> leafDepth{-1};
    std::atomic<quint32> pages{0};
};

// The bytes of one page in use, a bit each, so that spans taken in any order are found to overlap
// without sorting them.
class ByteUse
{
public:
    // Must be called for each new page, as the bits of the previous one stay set until then.
    void reset(quint32 bytes) { m_words.assign((bytes + 63) / 64, 0); }

    // Takes the bytes [start, start + size), size > 0; false when one of them was taken before,
    // `twice` then the first such byte.
    bool take(quint32 start, quint32 size, quint32 &twice)
    {
        const quint32 last = start + size - 1;
        const quint32 firstWord = start / 64;
        const quint32 lastWord = last / 64;
        // Works on 64 bytes at a time. Taking 10 bytes from 60 covers bytes 60 to 69: bits 60 to
        // 63 of word 0 and bits 0 to 5 of word 1. If a later word collides, the earlier words keep
        // their new bits, so the page's map is of no further use after a false.
        for (quint32 word = firstWord; word <= lastWord; ++word) {
            quint64 mask = ~quint64(0);
            if (word == firstWord)
                mask &= ~quint64(0) << (start % 64);
            if (word == lastWord)
                mask &= ~quint64(0) >> (63 - last % 64);
            if (const quint64 taken = m_words[word] & mask) {
                twice = word * 64 + quint32(std::countr_zero(taken));
                return false;
            }
            m_words[word] |= mask;
        }
        return true;
    }

private:
    std::vector<quint64> m_words;
};

// Holds the state of one check. The trees must be in place before walk() starts, because the
// visits refer to them by index and each thread sizes its counters from them. Free list and unused
// pages come after the walks, since both depend on the claims made there.
class Checker
{
public:
    Checker(const QString &path, quint32 pageSize, quint32 usable, quint32 pageCount, int maxFindings)
        : m_path(path)
        , m_pageSize(pageSize)
        , m_usable(usable)
        , m_pageCount(pageCount)
        , m_maxFindings(maxFindings)
        , m_maxLocalTable(usable - 35)
        , m_maxLocalIndex((quint64(usable - 12) * 64 / 255) - 23)
        , m_minLocal((quint64(usable - 12) * 32 / 255) - 23)
        , m_marks(new std::atomic<quint64>[pageCount / 64 + 1])
    {
        // Runs before any thread is started, so relaxed stores are enough.
        for (quint32 i = 0; i <= pageCount / 64; ++i)
            m_marks[i].store(0, std::memory_order_relaxed);
        // SQLite leaves the page containing the byte at 1 GiB unused, as its locks live there.
        // With 4096-byte pages that is 262144 + 1 = 262145. A smaller file has no such page, and 0
        // then matches no valid page number.
        const quint32 lockBytePage = quint32(0x40000000u / pageSize) + 1;
        m_lockBytePage = lockBytePage <= pageCount ? lockBytePage : 0;
    }

    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }

    // Can be called from any of the walking threads. Reaching the limit sets the stop flag, which
    // the loops poll, so the threads end early instead of gathering more.
    void find(const QString &finding)
    {
        const std::lock_guard lock(m_findingsMutex);
        if (m_findings.size() < m_maxFindings)
            m_findings << finding;
        if (m_findings.size() >= m_maxFindings)
            m_stop = true;
    }

    // Takes the page for one use; a page out of range, the lock-byte page or a page taken
    // before is a finding.
    bool claim(quint32 page, const char *what)
    {
        if (page < 1 || page > m_pageCount || page == m_lockBytePage) {
            find(QStringLiteral("Invalid page number %1 (%2)").arg(page).arg(QLatin1String(what)));
            return false;
        }
        const quint64 bit = quint64(1) << ((page - 1) % 64);
        // fetch_or sets the bit and returns the old word in one step, so when two threads reach
        // the same page exactly one of them gets it. Page 65 is bit 0 of word 1. Since a claimed
        // page is refused the next time, a cycle of pointers ends here too.
        if (m_marks[(page - 1) / 64].fetch_or(bit) & bit) {
            find(QStringLiteral("2nd reference to page %1 (%2)").arg(page).arg(QLatin1String(what)));
            return false;
        }
        return true;
    }

    // Walks every tree from the visits given, on `threads` threads.
    void walk(std::vector<Visit> start, int threads)
    {
        m_queue = std::move(start);
        m_active = 0;
        std::vector<std::thread> workers;
        // The calling thread works as well, so a count of 1 starts no extra thread and 4 starts
        // three.
        for (int i = 1; i < threads; ++i)
            workers.emplace_back([this] { work(); });
        work();
        for (std::thread &worker : workers)
            worker.join();
    }

    // Follows the chain of trunk pages, each naming the next trunk in its first four bytes, then a
    // leaf count, then the leaf page numbers. A chain that loops back ends at claim().
    void walkFreeList(quint32 trunk, quint32 expected)
    {
        PageFile file(m_path, m_pageSize);
        std::vector<unsigned char> buffer(m_pageSize);
        quint32 counted = 0;
        while (trunk != 0 && !stopped()) {
            if (!claim(trunk, "free-list trunk"))
                return;
            ++counted;
            if (!file.read(trunk, buffer.data())) {
                find(QStringLiteral("Page %1: cannot be read").arg(trunk));
                return;
            }
            const quint32 leaves = get4(buffer.data() + 4);
            // Keeps the reads below inside the page: two of its four-byte slots are the next
            // pointer and the count, so 4096 usable bytes leave room for 1022 leaves.
            if (leaves > m_usable / 4 - 2) {
                find(QStringLiteral("freelist leaf count too big on page %1").arg(trunk));
                return;
            }
            for (quint32 i = 0; i < leaves; ++i) {
                // A refused leaf has its own finding and is not counted, so it can also bring up
                // the size mismatch below.
                if (claim(get4(buffer.data() + 8 + 4 * i), "free-list leaf"))
                    ++counted;
            }
            trunk = get4(buffer.data());
        }
        if (!stopped() && counted != expected)
            find(QStringLiteral("Freelist: size is %1 but should be %2").arg(counted).arg(expected));
    }

    // Meaningful only once the trees, overflow chains and free list have been claimed; before
    // that, pages in use would be reported.
    void findUnusedPages()
    {
        for (quint32 page = 1; page <= m_pageCount && !stopped(); ++page) {
            if (page == m_lockBytePage)
                continue;
            if (!(m_marks[(page - 1) / 64].load(std::memory_order_relaxed) & (quint64(1) << ((page - 1) % 64))))
                find(QStringLiteral("Page %1: never used").arg(page));
        }
    }

    // The root pages that the schema's rows name (filled while the schema's tree is walked).
    std::vector<quint32> schemaRoots;
    // A plain bool is enough because it changes only between walks, while no worker thread is
    // running.
    bool readingSchema = false;

    QStringList findings()
    {
        const std::lock_guard lock(m_findingsMutex);
        return m_findings;
    }
    std::vector<std::unique_ptr<Tree>> trees;

private:
    // Each thread walks the pages it finds on a stack of its own, and hands the upper half of it
    // (the larger subtrees) to the shared queue only when another thread waits for work: the queue's
    // lock is then taken a few times per thread, not twice per page.
    void work()
    {
        PageFile file(m_path, m_pageSize);
        std::vector<unsigned char> page(m_pageSize);
        std::vector<unsigned char> overflow(m_pageSize);
        std::vector<Visit> children;
        ByteUse used;
        std::vector<Visit> mine;
        // The pages of each tree this thread has read, added to the tree's count as it ends.
        std::vector<quint32> pages(trees.size(), 0);
        for (;;) {
            if (mine.empty()) {
                std::unique_lock lock(m_queueMutex);
                ++m_waiting;
                // An empty queue alone does not mean the walk is over: a thread with pages of its
                // own may still hand some over. The end is an empty queue with m_active at 0, or a
                // stop.
                m_queueReady.wait(lock, [this] { return !m_queue.empty() || m_active == 0 || stopped(); });
                --m_waiting;
                if (m_queue.empty() || stopped()) {
                    m_queueReady.notify_all();
                    // Counting privately and adding once at the end avoids touching a shared
                    // counter for each page.
                    for (size_t tree = 0; tree < pages.size(); ++tree) {
                        if (pages[tree])
                            trees[tree]->pages.fetch_add(pages[tree], std::memory_order_relaxed);
                    }
                    return;
                }
                mine.push_back(m_queue.back());
                m_queue.pop_back();
                // Raised under the same lock that took the visit, so no other thread can see an
                // empty queue and zero active threads while this page is still unchecked.
                ++m_active;
            }
            const Visit visit = mine.back();
            mine.pop_back();
            children.clear();
            checkPage(file, visit, page.data(), overflow.data(), children, used);
            ++pages[visit.tree];
            mine.insert(mine.end(), children.begin(), children.end());
            // This thread has run out of pages, or the walk is stopping and drops the rest. The
            // last active thread must wake the waiting ones, or they would sleep on and walk()
            // would never return from its joins.
            if (mine.empty() || stopped()) {
                mine.clear();
                const std::lock_guard lock(m_queueMutex);
                if (--m_active == 0 || stopped())
                    m_queueReady.notify_all();
            } else if (mine.size() > 1 && m_waiting.load(std::memory_order_relaxed) > 0) {
                // The front of the stack holds the oldest visits. Of 5 pending, 2 are handed over
                // and 3 stay, so the thread keeps work and its place in m_active.
                const auto half = mine.begin() + qsizetype(mine.size() / 2);
                {
                    const std::lock_guard lock(m_queueMutex);
                    m_queue.insert(m_queue.end(), mine.begin(), half);
                }
                mine.erase(mine.begin(), half);
                m_queueReady.notify_all();
            }
        }
    }

    QString pageFinding(quint32 page, const QString &what) const
    {
        return QStringLiteral("Page %1: %2").arg(page).arg(what);
    }

    // Follows the overflow chain of a cell; the payload it holds goes to `payload` when asked.
    bool followOverflow(PageFile &file, quint32 first, quint64 payload, quint32 local, unsigned char *buffer,
                        QByteArray *assembled)
    {
        const quint64 perPage = m_usable - 4;
        quint64 left = payload - local;
        // Rounds up: with 4092 bytes per overflow page, 4092 bytes left need one page and 4093
        // need two.
        quint64 count = (left + perPage - 1) / perPage;
        quint32 next = first;
        while (count-- > 0) {
            if (next == 0) {
                // The loop test has already lowered count, so 1 is added back: a chain that needs
                // 3 pages and ends before the first reports 3.
                find(QStringLiteral("Overflow chain ends %1 page(s) early").arg(count + 1));
                return false;
            }
            if (!claim(next, "overflow"))
                return false;
            // The chain's next page is all that is read of a page whose payload is not wanted.
            if (!file.read(next, buffer, assembled ? m_pageSize : 4)) {
                find(pageFinding(next, QStringLiteral("cannot be read")));
                return false;
            }
            if (assembled) {
                const quint64 here = std::min<quint64>(left, perPage);
                assembled->append(reinterpret_cast<const char *>(buffer + 4), qsizetype(here));
                left -= here;
            }
            next = get4(buffer);
        }
        return true;
    }

    // The root page of a schema row: the fourth column of its record.
    void takeSchemaRoot(const QByteArray &record)
    {
        const auto *begin = reinterpret_cast<const unsigned char *>(record.constData());
        const unsigned char *end = begin + record.size();
        quint64 headerSize = 0;
        int used = getVarint(begin, end, headerSize);
        if (!used || headerSize > quint64(record.size()))
            return find(QStringLiteral("Malformed schema record"));
        const unsigned char *type = begin + used;
        const unsigned char *headerEnd = begin + headerSize;
        quint64 offset = headerSize;
        for (int column = 0; column < 4; ++column) {
            quint64 serial = 0;
            const int length = type < headerEnd ? getVarint(type, headerEnd, serial) : 0;
            if (!length)
                return find(QStringLiteral("Malformed schema record"));
            type += length;
            static const quint64 sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            // Codes from 12 up are blobs or texts whose length is in the code itself: 23 gives (23
            // - 12) / 2 = 5 bytes, as for the text "table". Codes 8 and 9 stand for the numbers 0
            // and 1 and take no bytes.
            const quint64 size = serial >= 12 ? (serial - 12) / 2 : (serial < 10 ? sizes[serial] : 0);
            if (column == 3) {
                // The root must be a number, so text, blobs and the reserved codes 10 and 11 are
                // refused, as is a value reaching past the record.
                if (offset + size > quint64(record.size()) || serial == 10 || serial == 11 || serial >= 12)
                    return find(QStringLiteral("Malformed schema record"));
                qint64 root = 0;
                if (serial == 9)
                    root = 1;
                else if (serial >= 1 && serial <= 6) {
                    // Starts from -1 when the top bit is set, so that the sign carries through:
                    // the bytes 0x01 0x2C give 300, while 0xFF gives -1.
                    root = (begin[offset] & 0x80) ? -1 : 0;
                    for (quint64 i = 0; i < size; ++i)
                        root = (root << 8) | begin[offset + i];
                }
                // Rows without a tree of their own, such as views and triggers, have root 0 or
                // NULL and are passed over.
                if (root > 0) {
                    if (root > qint64(m_pageCount))
                        return find(QStringLiteral("Invalid page number %1 (root)").arg(root));
                    const std::lock_guard lock(m_queueMutex);
                    schemaRoots.push_back(quint32(root));
                }
                return;
            }
            offset += size;
        }
    }

    // Checks one page and adds its child pages to `children`. Most damage ends the check of the
    // page at the first finding, because later offsets could not be relied on. Children collected
    // up to then are still walked.
    void checkPage(PageFile &file, const Visit &visit, unsigned char *b, unsigned char *overflow,
                   std::vector<Visit> &children, ByteUse &used)
    {
        const quint32 p = visit.page;
        if (!file.read(p, b))
            return find(pageFinding(p, QStringLiteral("cannot be read")));
        // Page 1 begins with the 100-byte file header. Only the page header and the cell array
        // shift by it; cell offsets still count from the start of the page.
        const quint32 h = p == 1 ? 100 : 0;
        const quint8 type = b[h];
        if (type != 2 && type != 5 && type != 10 && type != 13)
            return find(pageFinding(p, QStringLiteral("not a b-tree page (type %1)").arg(type)));
        const bool table = type == 5 || type == 13;
        const bool interior = type == 2 || type == 5;
        const Kind kind = table ? Kind::Table : Kind::Index;
        if (visit.kind != Kind::Unknown && visit.kind != kind)
            return find(pageFinding(p, QStringLiteral("a %1 page in a %2 tree")
                                           .arg(table ? QLatin1String("table") : QLatin1String("index"),
                                                table ? QLatin1String("index") : QLatin1String("table"))));
        if (!interior) {
            int expected = -1;
            std::atomic<int> &depth = trees[visit.tree]->leafDepth;
            // The first leaf reached stores its depth. On failure the exchange puts the stored
            // depth into `expected`, so a leaf at depth 3 after one at depth 2 is a finding,
            // whichever thread met the first.
            if (!depth.compare_exchange_strong(expected, visit.depth) && expected != visit.depth)
                return find(pageFinding(p, QStringLiteral("child page depth differs")));
        }
        const quint32 headerSize = interior ? 12 : 8;
        const quint32 cells = get2(b + h + 3);
        // The field has two bytes, so an offset of 65536 is stored as 0.
        quint32 contentStart = get2(b + h + 5);
        if (contentStart == 0)
            contentStart = 65536;
        const quint32 fragmented = b[h + 7];
        // For a leaf on page 1 with 3 cells this is 100 + 8 + 6 = 114. The cell content must not
        // begin before it.
        const quint32 cellArrayEnd = h + headerSize + 2 * cells;
        if (cellArrayEnd > m_usable || contentStart > m_usable || contentStart < cellArrayEnd)
            return find(pageFinding(p, QStringLiteral("cell content area out of range")));

        used.reset(m_usable);
        quint32 inUse = 0;
        quint32 twice = 0;
        const auto take = [&](quint32 start, quint32 size) {
            inUse += size;
            return used.take(start, size, twice);
        };
        const unsigned char *end = b + m_usable;
        qint64 previousKey = 0;
        bool hasPrevious = false;
        qint64 low = visit.low;
        bool hasLow = visit.hasLow;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 offset = get2(b + h + headerSize + 2 * i);
            // At least four bytes must follow the offset, which makes the read of an interior
            // cell's child pointer stay inside the page.
            if (offset < contentStart || offset > m_usable - 4)
                return find(pageFinding(p, QStringLiteral("offset %1 out of range %2..%3").arg(offset).arg(contentStart).arg(m_usable - 4)));
            const unsigned char *cell = b + offset;
            const unsigned char *at = cell;
            quint32 child = 0;
            if (interior) {
                child = get4(at);
                at += 4;
            }
            quint64 payload = 0;
            qint64 key = 0;
            // Interior cells of a table hold just a child pointer and a rowid, so they have no
            // payload size to read and cannot overflow.
            if (!(table && interior)) {
                const int length = getVarint(at, end, payload);
                if (!length)
                    return find(pageFinding(p, QStringLiteral("cell %1 extends off end of page").arg(i)));
                at += length;
            }
            if (table) {
                quint64 rowid = 0;
                const int length = getVarint(at, end, rowid);
                if (!length)
                    return find(pageFinding(p, QStringLiteral("cell %1 extends off end of page").arg(i)));
                at += length;
                key = qint64(rowid);
                // Rowids must rise strictly within the page and stay above `low` and at or below
                // `high`. Index keys are not compared here.
                if ((hasPrevious && key <= previousKey) || (visit.hasLow && key <= visit.low)
                    || (visit.hasHigh && key > visit.high))
                    return find(pageFinding(p, QStringLiteral("rowid %1 out of order").arg(key)));
                previousKey = key;
                hasPrevious = true;
            }
            quint32 size = quint32(at - cell);
            quint32 local = 0;
            bool overflows = false;
            if (!(table && interior)) {
                const quint64 maxLocal = table ? m_maxLocalTable : m_maxLocalIndex;
                const quint64 minLocal = m_minLocal;
                if (payload <= maxLocal) {
                    local = quint32(payload);
                } else {
                    // With 4096 usable bytes a table cell keeps up to 4061 bytes and the minimum
                    // is 489. A payload of 5000 gives 489 + 4511 % 4092 = 908 local bytes, leaving
                    // exactly one full overflow page. A payload of 4500 gives 4500, which is over
                    // the limit, so 489 stay.
                    const quint64 surplus = minLocal + (payload - minLocal) % (m_usable - 4);
                    local = quint32(surplus <= maxLocal ? surplus : minLocal);
                    overflows = true;
                }
                // The extra four bytes are the number of the first overflow page, stored right
                // after the local payload.
                size += local + (overflows ? 4 : 0);
            }
            // A cell occupies at least four bytes, so that its space can hold a free block's
            // header once the cell is deleted.
            size = std::max<quint32>(size, 4);
            if (offset + size > m_usable)
                return find(pageFinding(p, QStringLiteral("cell %1 extends off end of page").arg(i)));
            if (!take(offset, size))
                return find(pageFinding(p, QStringLiteral("multiple uses for byte %1").arg(twice)));
            // Only the schema's leaf rows need their content, so only they are assembled across
            // overflow pages; elsewhere the chain is just followed and claimed.
            if (readingSchema && table && !interior) {
                QByteArray assembled(reinterpret_cast<const char *>(at), qsizetype(local));
                if (overflows && !followOverflow(file, get4(at + local), payload, local, overflow, &assembled))
                    return;
                takeSchemaRoot(assembled);
            } else if (overflows && !followOverflow(file, get4(at + local), payload, local, overflow, nullptr)) {
                return;
            }
            if (interior) {
                Visit next{child, visit.tree, visit.depth + 1, kind, false, false, 0, 0};
                // Each key is the upper bound of its child and the lower bound of the next. In a
                // page bounded by 10 and 50 with keys 20 and 35, the children cover 11 to 20 and
                // 21 to 35, and the right child 36 to 50.
                if (table) {
                    next.hasLow = hasLow;
                    next.low = low;
                    next.hasHigh = true;
                    next.high = key;
                    low = key;
                    hasLow = true;
                }
                if (claim(child, "child"))
                    children.push_back(next);
            }
        }
        if (interior) {
            const quint32 right = get4(b + h + 8);
            Visit next{right, visit.tree, visit.depth + 1, kind, hasLow, visit.hasHigh, low, visit.high};
            if (claim(right, "right child"))
                children.push_back(next);
        }

        // The free blocks, in ascending order inside the content area.
        quint32 block = get2(b + h + 1);
        quint32 blocks = 0;
        while (block != 0) {
            // The limit leaves room to read the block's four-byte header, and the counter bounds
            // the number of rounds.
            if (block < contentStart || block > m_usable - 4 || ++blocks > m_usable / 4)
                return find(pageFinding(p, QStringLiteral("free block at %1 out of range").arg(block)));
            const quint32 next = get2(b + block);
            const quint32 size = get2(b + block + 2);
            // The next block must start at least four bytes after this one ends: after a block at
            // 3000 of size 20, no earlier than 3024. The offsets therefore rise and the chain
            // cannot loop.
            if (size < 4 || block + size > m_usable || (next != 0 && next <= block + size + 3))
                return find(pageFinding(p, QStringLiteral("free block at %1 is malformed").arg(block)));
            if (!take(block, size))
                return find(pageFinding(p, QStringLiteral("multiple uses for byte %1").arg(twice)));
            block = next;
        }
        // Every span lies in the content area and none overlaps another: the rest are its gaps.
        const quint32 gaps = m_usable - contentStart - inUse;
        // With 4096 usable bytes, content from 4000 and 90 bytes in cells and free blocks, 96 - 90
        // = 6 bytes are gaps, and the page header must say 6.
        if (gaps != fragmented)
            return find(QStringLiteral("Fragmentation of %1 bytes reported as %2 on page %3").arg(gaps).arg(fragmented).arg(p));
    }

    const QString m_path;
    const quint32 m_pageSize;
    const quint32 m_usable;
    const quint32 m_pageCount;
    const int m_maxFindings;
    // The most and least of a cell's payload kept on its own page.
    const quint64 m_maxLocalTable;
    const quint64 m_maxLocalIndex;
    const quint64 m_minLocal;
    quint32 m_lockBytePage = 0;
    std::unique_ptr<std::atomic<quint64>[]> m_marks;
    std::atomic<bool> m_stop{false};
    std::mutex m_findingsMutex;
    QStringList m_findings;
    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::vector<Visit> m_queue;
    // Threads with pages of their own to walk, and threads waiting for the queue.
    int m_active = 0;
    std::atomic<int> m_waiting{0};
};

// A statement's rows as texts; its error as the one finding.
QStringList rowsOf(sqlite3 *connection, const QByteArray &statement)
{
    QStringList rows;
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(connection, statement.constData(), int(statement.size()), &query, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(connection))};
    int step = SQLITE_ROW;
    // An error part way replaces the rows read so far, so a partial result is never returned as a
    // whole one.
    while ((step = sqlite3_step(query)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
    if (step != SQLITE_DONE)
        rows = {QString::fromUtf8(sqlite3_errmsg(connection))};
    sqlite3_finalize(query);
    return rows;
}

} // namespace

namespace {

// Takes the read lock on `connection` (a transaction that has read the file's version), which keeps
// every writer from committing until the guard ends it; the error when it cannot be taken.
class ReadLock
{
public:
    explicit ReadLock(sqlite3 *connection) : m_connection(connection)
    {
        // Reading the file's version takes the lock without reading the schema.
        if (sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(connection));
            // Cleared so that the destructor does not commit: BEGIN also fails inside a
            // transaction that is already open, and a COMMIT would then end the caller's
            // transaction.
            m_connection = nullptr;
            return;
        }
        const QStringList version = rowsOf(connection, "PRAGMA user_version");
        // rowsOf returns an error text in the same form as a row, so the transaction state decides
        // whether the read took place, and the text serves as the message.
        if (sqlite3_txn_state(connection, "main") != SQLITE_TXN_READ)
            m_error = version.isEmpty() ? QStringLiteral("the file cannot be read") : version.join(QLatin1Char(' '));
    }
    ~ReadLock()
    {
        if (m_connection)
            sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadLock(const ReadLock &) = delete;
    ReadLock &operator=(const ReadLock &) = delete;

    const QString &error() const { return m_error; }

private:
    sqlite3 *m_connection;
    QString m_error;
};

// The file's stamp, read while a read lock is held.
std::optional<FileStamp> stampOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    FileStamp stamp;
    // A file shorter than 100 bytes gives a shorter header, so its size has to be checked before
    // fields are read from it. The change counter is among these bytes.
    stamp.header = file.read(100);
    stamp.size = file.size();
    stamp.modified = file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    return stamp;
}

} // namespace

int pageCheckThreads()
{
    const int cores = int(std::thread::hardware_concurrency());
    // Half the cores, but at least 2 where there are 2 or more, and at most 8: 4 cores give 2
    // threads, 12 give 6 and 32 give 8. An unknown core count, reported as 0, gives 1.
    return std::clamp(cores / 2, std::clamp(cores, 1, 2), 8);
}

// Gives no stamp when the transaction cannot be started or the file cannot be opened.
std::optional<FileStamp> fileStamp(sqlite3 *connection, const QString &path)
{
    const ReadLock lock(connection);
    if (!lock.error().isEmpty())
        return std::nullopt;
    return stampOf(path);
}

// Returns the single text "ok", the list of findings, or nullopt when the file is of a form this
// walk does not handle, which is not a finding. `checked` receives the stamp as soon as it is
// read, so it can be set even when the result is nullopt or an error.
std::optional<QStringList> pageCheck(sqlite3 *connection, const QString &path, int threads, int maxFindings,
                                     QHash<quint32, quint32> *treePages, std::optional<FileStamp> *checked)
{
    // The read lock keeps every writer from committing while the pages are read.
    const ReadLock lock(connection);
    if (!lock.error().isEmpty())
        return QStringList{lock.error()};
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return QStringList{QStringLiteral("the file cannot be read")};
    if (checked)
        *checked = stamp;
    const QByteArray &header = stamp->header;
    const qint64 fileSize = stamp->size;
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3")))
        return std::nullopt;
    const auto *h = reinterpret_cast<const unsigned char *>(header.constData());
    quint32 pageSize = get2(h + 16);
    // The header field has two bytes and cannot hold 65536, so that size is stored as 1.
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 reserved = h[20];
    // A write-ahead log holds pages the file does not; auto-vacuum keeps pages of its own.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) || reserved >= pageSize - 480 || h[18] != 1 || h[19] != 1
        || get4(h + 52) != 0)
        return std::nullopt;
    const quint32 usable = pageSize - reserved;
    const qint64 filePages = fileSize / pageSize;
    quint32 pageCount = get4(h + 28);
    // The page count in the header counts only if it was written together with the latest change,
    // which the two equal counters show. Otherwise the file size decides: 40960 bytes at 4096 per
    // page are 10 pages.
    if (pageCount == 0 || get4(h + 24) != get4(h + 92))
        pageCount = quint32(filePages);
    if (qint64(pageCount) > filePages)
        return QStringList{QStringLiteral("The header names %1 pages; the file holds %2").arg(pageCount).arg(filePages)};
    if (pageCount == 0)
        return QStringList{QStringLiteral("ok")};

    if (threads <= 0)
        threads = pageCheckThreads();
    Checker checker(path, pageSize, usable, pageCount, maxFindings);
    // The schema's tree first: its rows name the other trees' roots.
    checker.trees.push_back(std::make_unique<Tree>(1));
    checker.claim(1, "schema");
    checker.readingSchema = true;
    // One thread is used, and the other trees are added only after this walk has returned.
    checker.walk({Visit{1, 0, 0, Kind::Table, false, false, 0, 0}}, 1);
    checker.readingSchema = false;
    if (!checker.stopped()) {
        std::vector<Visit> roots;
        for (const quint32 root : checker.schemaRoots) {
            // The tree is added even if its root is refused, so the visit's index is always the
            // last element. A refused root keeps a page count of 0.
            checker.trees.push_back(std::make_unique<Tree>(root));
            if (checker.claim(root, "root"))
                roots.push_back(Visit{root, quint32(checker.trees.size() - 1), 0, Kind::Unknown, false, false, 0, 0});
        }
        checker.walk(std::move(roots), threads);
    }
    if (!checker.stopped())
        checker.walkFreeList(get4(h + 32), get4(h + 36));
    // A page left out of a tree found damaged is no finding of its own.
    if (!checker.stopped() && checker.findings().isEmpty())
        checker.findUnusedPages();
    const QStringList findings = checker.findings();
    // Filled in after a damaged or stopped check as well; the counts then cover just the pages
    // that were visited.
    if (treePages) {
        for (const std::unique_ptr<Tree> &tree : checker.trees)
            treePages->insert(tree->root, tree->pages.load(std::memory_order_relaxed));
    }
    return findings.isEmpty() ? QStringList{QStringLiteral("ok")} : findings;
}

// Returns the rows of quick_check for one table, or the error message alone if the statement did
// not run to its end. Both output pointers may be null.
QStringList tableCheck(sqlite3 *connection, const QString &table, bool *interrupted, bool *gone)
{
    QByteArray quoted = table.toUtf8();
    // Doubling the quotes lets a table name that contains one stay a single quoted identifier in
    // the statement.
    quoted.replace('"', "\"\"");
    const QByteArray statement = "PRAGMA quick_check(\"" + quoted + "\")";
    QStringList rows;
    int result = SQLITE_OK;
    sqlite3_stmt *query = nullptr;
    if ((result = sqlite3_prepare_v2(connection, statement.constData(), int(statement.size()), &query, nullptr)) == SQLITE_OK) {
        while ((result = sqlite3_step(query)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
    }
    if (result != SQLITE_DONE)
        rows = {QString::fromUtf8(sqlite3_errmsg(connection))};
    sqlite3_finalize(query);
    // Lets the caller tell a check that was cut short from one that found damage, since both
    // return text.
    if (interrupted)
        *interrupted = result == SQLITE_INTERRUPT;
    if (gone) {
        *gone = false;
        if (result != SQLITE_DONE && result != SQLITE_INTERRUPT) {
            sqlite3_stmt *exists = nullptr;
            if (sqlite3_prepare_v2(connection, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", -1,
                                   &exists, nullptr) == SQLITE_OK) {
                const QByteArray name = table.toUtf8();
                sqlite3_bind_text(exists, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                *gone = sqlite3_step(exists) == SQLITE_DONE;
            }
            sqlite3_finalize(exists);
        }
    }
    return rows;
}

QStringList checkedTables(sqlite3 *connection)
{
    QStringList tables{QStringLiteral("sqlite_schema")};
    // Virtual tables have no b-tree of their own and root page 0, so the condition leaves them
    // out.
    const QStringList names =
        rowsOf(connection, "SELECT name FROM sqlite_schema WHERE type = 'table' AND rootpage > 0 ORDER BY rootpage");
    // A schema that cannot be read is what the check of sqlite_schema reports.
    if (sqlite3_errcode(connection) != SQLITE_OK && sqlite3_errcode(connection) != SQLITE_DONE)
        return tables;
    for (const QString &name : names) {
        if (name != QLatin1String("sqlite_schema"))
            tables << name;
    }
    return tables;
}

// Orders the tables by the size of their trees, given the page counts that pageCheck collected.
// Roots missing from `treePages` count as 0 pages.
QStringList checkedTablesLargestFirst(sqlite3 *connection, const QHash<quint32, quint32> &treePages)
{
    QStringList tables = checkedTables(connection);
    QHash<QString, qint64> pages;
    pages.insert(QStringLiteral("sqlite_schema"), treePages.value(1));
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT tbl_name, rootpage FROM sqlite_schema WHERE rootpage > 0", -1, &query,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
            // An index row carries its table's name in tbl_name, so a table of 100 pages with
            // indexes of 30 and 20 is ranked at 150.
            pages[table] += treePages.value(quint32(sqlite3_column_int64(query, 1)));
        }
    }
    sqlite3_finalize(query);
    // The sort is stable, so tables of equal size keep the root page order from checkedTables.
    std::stable_sort(tables.begin(), tables.end(),
                     [&pages](const QString &a, const QString &b) { return pages.value(a) > pages.value(b); });
    return tables;
}

} // namespace integrity
