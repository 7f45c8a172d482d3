/*
 * Keeps a single-producer ring of header pointers indexed by counters that only grow: Write
 * advances FTail, while Consume and Reset advance FHead under FConsumerLock. A buffer's done flag
 * is set once its last byte is taken or it is reset, and Unprepare answers kStillPlaying while the
 * buffer is still queued.
 */
#include "platform/audio/QueuedWaveOut.h"

#include <algorithm>
#include <cstring>

namespace zorvik {

int TQueuedWaveOut::Write(mivoxm::TWaveHeader& Header)
{
    const std::size_t tail = FTail.load(std::memory_order_relaxed);
    // The counters are reduced modulo kSlots only when indexing, so tail minus head is the queue
    // length; eight queued means full.
    if (tail - FHead.load(std::memory_order_acquire) >= kSlots)
        return kFailed;
    // Cleared before the release store publishes the slot, so the device thread's later fetch_or
    // cannot be overwritten.
    Header.Flags.fetch_and(~mivoxm::TWaveHeader::kDone, std::memory_order_relaxed);
    FRing[tail % kSlots] = &Header;
    FTail.store(tail + 1, std::memory_order_release);
    return kOk;
}

int TQueuedWaveOut::Unprepare(mivoxm::TWaveHeader& Header)
{
    const std::size_t head = FHead.load(std::memory_order_acquire);
    const std::size_t tail = FTail.load(std::memory_order_acquire);
    for (std::size_t i = head; i != tail; ++i)
        if (FRing[i % kSlots] == &Header)
            return kStillPlaying;
    return kOk;
}

int TQueuedWaveOut::Reset()
{
    std::lock_guard lock(FConsumerLock);
    std::size_t head = FHead.load(std::memory_order_acquire);
    const std::size_t tail = FTail.load(std::memory_order_acquire);
    for (; head != tail; ++head)
        FRing[head % kSlots]->Flags.fetch_or(mivoxm::TWaveHeader::kDone, std::memory_order_release);
    // The partly taken head buffer is dropped too, so the next buffer starts from its first byte.
    FOffset = 0;
    FHead.store(head, std::memory_order_release);
    return kOk;
}

std::size_t TQueuedWaveOut::Consume(std::uint8_t* Destination, std::size_t Bytes)
{
    std::lock_guard lock(FConsumerLock);
    std::size_t taken = 0;
    std::size_t head = FHead.load(std::memory_order_relaxed);
    while (taken < Bytes && head != FTail.load(std::memory_order_acquire)) {
        mivoxm::TWaveHeader& h = *FRing[head % kSlots];
        const std::size_t size = static_cast<std::size_t>(std::max(h.BufferLength, 0));
        // Example: Bytes 4096, taken 0, a 10000-byte head buffer with FOffset 8192 gives n = 1808,
        // which finishes it.
        const std::size_t n = std::min(Bytes - taken, size - FOffset);
        if (Destination)
            std::memcpy(Destination + taken, reinterpret_cast<const std::uint8_t*>(h.Data) + FOffset, n);
        taken += n;
        FOffset += n;
        if (FOffset >= size) {
            FOffset = 0;
            ++head;
            FHead.store(head, std::memory_order_release);
            h.Flags.fetch_or(mivoxm::TWaveHeader::kDone, std::memory_order_release);
        }
    }
    return taken;
}

} // namespace zorvik
