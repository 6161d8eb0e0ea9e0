/*
 * Runs each fetch on its slot's own thread and brings the outcome back to the thread that owns the
 * pool. start() claims a free slot, marks it busy, counts it in flight and queues the fetch to the
 * slot's context object. The slot thread makes its source on first use and fetches into the slot's
 * page file. Status texts, byte counts and the outcome return as queued calls on the pool. busy
 * and m_inFlight are only changed on the pool's thread.
 */
#include "collect/PageFetchPool.h"

#include "base/Failure.h"
#include "collect/PageFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

struct PageFetchPool::Slot
{
    QThread thread;
    // Lives on the slot's thread: what is sent to it runs there.
    std::unique_ptr<QObject> context;
    // Made, used and destroyed on the slot's thread only.
    std::unique_ptr<PageSource> source;
    std::unique_ptr<PageFile> pageFile;
    bool busy = false;
};

PageFetchPool::PageFetchPool(int count, SourceMaker makeSource, const PageFile& pageFile,
                             QObject* parent)
    : QObject(parent), m_makeSource(std::move(makeSource))
{
    const QFileInfo base(pageFile.path());
    // qMax keeps at least one slot, so a count of 0 or less still gives a working pool. With a
    // page file "trvcst-123.tmp", slot 1 writes to "trvcst-123-1.tmp".
    for (int i = 0; i < qMax(1, count); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->pageFile = std::make_unique<PageFile>(
            pageFile.folder(),
            QStringLiteral("%1-%2.%3").arg(base.completeBaseName()).arg(i + 1).arg(base.suffix()));
        slot->context = std::make_unique<QObject>();
        slot->context->moveToThread(&slot->thread);
        slot->thread.start();
        m_slots.push_back(std::move(slot));
    }
}

PageFetchPool::~PageFetchPool()
{
    // A thread told to quit would also leave the event loop of a fetch still running on it:
    // every fetch ends first, and nobody hears of it any more.
    blockSignals(true);
    stopAll();
    // Each fetch's outcome reaches finish() as a queued call on this thread, so events are
    // processed here until every in-flight fetch has come back.
    while (m_inFlight > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (const auto& slot : m_slots) {
        Slot* s = slot.get();
        QMetaObject::invokeMethod(
            s->context.get(), [s]() { s->source.reset(); }, Qt::BlockingQueuedConnection);
        s->thread.quit();
    }
    for (const auto& slot : m_slots)
        slot->thread.wait();
}

int PageFetchPool::start(int row, const PageSource::Request& request, int keep)
{
    int index = 0;
    // Takes the lowest slot that is neither busy nor keep. With keep 0, slot 0 free and slot 1
    // busy, slot 2 is chosen.
    while (index < slotCount() && (m_slots[index]->busy || index == keep))
        ++index;
    if (index == slotCount())
        return -1;
    Slot* s = m_slots[index].get();
    s->busy = true;
    ++m_inFlight;
    QMetaObject::invokeMethod(
        s->context.get(),
        [this, s, index, row, request, make = m_makeSource]() {
            PageSource::Events events{
                [this](const QString& text) {
                    QMetaObject::invokeMethod(
                        this, [this, text]() { emit statusText(text); }, Qt::QueuedConnection);
                },
                [this](qint32 count) {
                    QMetaObject::invokeMethod(
                        this, [this, count]() { emit bytesReceived(count); }, Qt::QueuedConnection);
                },
                {}};
            QString failure;
            bool arrived = false;
            try {
                if (!s->source)
                    s->source = make();
                fetchToPageFile(*s->source, request, events, *s->pageFile);
                arrived = true;
            } catch (const Failure& e) {
                failure = e.description();
            }
            QMetaObject::invokeMethod(
                this,
                [this, index, row, failure, arrived]() {
                    // The slot is freed before the signal, so a handler can start the next fetch
                    // at once by passing this slot as keep while its page is still unread.
                    finish(index);
                    if (arrived)
                        emit pageArrived(row, index);
                    else
                        emit pageFailed(row, index, failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return index;
}

const PageFile& PageFetchPool::pageFile(int slot) const
{
    return *m_slots[slot]->pageFile;
}

void PageFetchPool::finish(int slot)
{
    m_slots[slot]->busy = false;
    --m_inFlight;
}

void PageFetchPool::stopAll()
{
    for (const auto& slot : m_slots) {
        // Only busy slots have a fetch to end. The stop is queued to the slot's thread, where the
        // source is used, and a source not yet made has nothing to stop.
        if (!slot->busy)
            continue;
        Slot* s = slot.get();
        QMetaObject::invokeMethod(
            s->context.get(),
            [s]() {
                if (s->source)
                    s->source->stop();
            },
            Qt::QueuedConnection);
    }
}
