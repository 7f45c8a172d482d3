// The silent substitute: takes queued buffers at real-time pace from a thread of its own.
#include "platform/audio/QueuedWaveOut.h"

#include <chrono>
#include <thread>

namespace zorvik {
namespace {

class TSilentWaveOut final : public TQueuedWaveOut {
public:
    ~TSilentWaveOut() override { Close(); }

    int Open(const mivoxm::TWaveFormat& Format) override
    {
        Close();
        FBytesPerSecond = Format.BytesPerSecond();
        FStop = false;
        FThread = std::thread([this] { Run(); });
        return kOk;
    }

    int Close() override
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        return kOk;
    }

private:
    void Run()
    {
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        double credit = 0; // bytes the device would have played by now
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = clock::now();
            credit += std::chrono::duration<double>(now - last).count() * FBytesPerSecond;
            last = now;
            if (Empty()) {
                credit = 0; // an underrun: time without sound earns nothing
                continue;
            }
            credit -= static_cast<double>(Consume(nullptr, static_cast<std::size_t>(credit)));
        }
    }

    std::int32_t FBytesPerSecond = 0;
    std::atomic<bool> FStop{true};
    std::thread FThread;
};

} // namespace

std::unique_ptr<mivoxm::IWaveOut> CreateSilentWaveOut()
{
    return std::make_unique<TSilentWaveOut>();
}

} // namespace zorvik
