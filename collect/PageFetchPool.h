#pragma once

#include "net/PageSource.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// Several pages fetched at once: each slot is a thread of its own with its own page source,
// since a source returns only once its page is complete. What a slot reports arrives on the
// thread that made the pool, so pages are read and stored there, one at a time.
class PageFetchPool : public QObject
{
    Q_OBJECT

public:
    // Makes a slot's page source; called on that slot's thread.
    using SourceMaker = std::function<std::unique_ptr<PageSource>()>;

    PageFetchPool(int count, SourceMaker makeSource, QObject* parent = nullptr);
    // Stops every fetch and ends the threads.
    ~PageFetchPool() override;

    int slotCount() const { return int(m_slots.size()); }
    int inFlight() const { return m_inFlight; }
    bool hasFreeSlot() const { return m_inFlight < slotCount(); }
    // Fetches request on a free slot; the answer names row. Returns the slot, or -1 when all
    // are busy.
    int start(int row, const PageSource::Request& request);
    // Ends every fetch in flight; each then reports its failure.
    void stopAll();

signals:
    void statusText(const QString& text);
    void bytesReceived(qint32 byteCount);
    void pageArrived(int row, int slot, const QString& page);
    void pageFailed(int row, int slot, const QString& description);

private:
    struct Slot;
    void finish(int slot);

    SourceMaker m_makeSource;
    std::vector<std::unique_ptr<Slot>> m_slots;
    int m_inFlight = 0;
};
