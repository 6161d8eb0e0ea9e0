#pragma once

#include "net/PageSource.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class PageFile;
class QThread;

// Several pages fetched at once: each slot is a thread of its own with its own page source,
// since a source returns only once its page is complete. Each slot writes its page to a page
// file of its own as the page arrives, so that memory does not grow with the slots and the
// pages' sizes. What a slot reports arrives on the thread that made the pool, so pages are
// read and stored there, one at a time.
class PageFetchPool : public QObject
{
    Q_OBJECT

public:
    // Makes a slot's page source; called on that slot's thread.
    using SourceMaker = std::function<std::unique_ptr<PageSource>()>;

    // The slots' page files are named after pageFile's, with the slot's number added:
    // "trvcst-PID-N.tmp".
    PageFetchPool(int count, SourceMaker makeSource, const PageFile& pageFile,
                  QObject* parent = nullptr);
    // Stops every fetch and ends the threads.
    ~PageFetchPool() override;

    int slotCount() const { return int(m_slots.size()); }
    // Where the slot puts its page; read it when pageArrived names the slot, before the
    // slot starts again.
    const PageFile& pageFile(int slot) const;
    int inFlight() const { return m_inFlight; }
    bool hasFreeSlot() const { return m_inFlight < slotCount(); }
    // Fetches request on a free slot other than keep (a slot whose page is still to be read);
    // the answer names row. Returns the slot, or -1 when none is free.
    int start(int row, const PageSource::Request& request, int keep = -1);
    // Ends every fetch in flight; each then reports its failure.
    void stopAll();

signals:
    void statusText(const QString& text);
    void bytesReceived(qint32 byteCount);
    // The row's page is in the slot's page file.
    void pageArrived(int row, int slot);
    void pageFailed(int row, int slot, const QString& description);

private:
    struct Slot;
    void finish(int slot);

    SourceMaker m_makeSource;
    std::vector<std::unique_ptr<Slot>> m_slots;
    int m_inFlight = 0;
};
