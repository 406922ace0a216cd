// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/heapreserve.h"

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

// Reads control data from a device in chunks that end between paragraphs and hands each to
// parse() on a thread of its own, up to threads at once, while the device is read on; the
// results come to merge() on the calling thread in the order of the input. A list of tens
// of megabytes is so parsed on several cores while its records are merged in file order.
class ParagraphChunks
{
public:
    // parse: Result(const QByteArray &chunk), called on other threads; merge: void(Result &).
    template<typename Parse, typename Merge>
    static void run(QIODevice &device, int threads, qint64 chunkSize, Parse parse, Merge merge)
    {
        using Result = decltype(parse(QByteArray()));
        threads = qMax(1, threads);
        chunkSize = qMax<qint64>(chunkSize, 1);
        std::mutex mutex;
        std::condition_variable changed;
        // Chunk buffers parsed and given back: the reader fills them again instead of fresh
        // memory, whose every page faults in while the parse threads fault in theirs. (Made
        // before the parse tasks, so that it outlives them.)
        std::vector<QByteArray> spare;
        std::deque<std::future<Result>> pending; // oldest first
        bool allRead = false;
        bool stopped = false; // the merge has given up: nothing more is wanted

        // The device is read on a thread of its own, as decompressing a list takes about as
        // long as merging it; the reading keeps at most threads chunks ahead of the merge.
        std::future<void> reader = std::async(std::launch::async, [&] {
            const Raise done{mutex, changed, allRead};
            auto submit = [&](QByteArray bytes) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopped || int(pending.size()) < threads; });
                if (stopped)
                    return false;
                pending.push_back(
                    std::async(std::launch::async, [bytes = std::move(bytes), &parse, &mutex, &spare]() mutable {
                        // The bytes go back as soon as they are parsed, not when the result is
                        // merged: several chunks wait for the merge at a time.
                        QByteArray own = std::move(bytes);
                        // The strings made of a chunk take about twice its bytes.
                        HeapReserve::reserve(2 * qint64(own.size()));
                        Result result = parse(own);
                        // A result that kept a copy of the bytes keeps them to itself.
                        if (own.isDetached()) {
                            const std::lock_guard<std::mutex> lock(mutex);
                            spare.push_back(std::move(own));
                        }
                        return result;
                    }));
                lock.unlock();
                changed.notify_all();
                return true;
            };
            // Each chunk ends after the last blank line its bytes hold; the rest begins the
            // next. The first chunks are small, so that the merge starts early.
            qint64 size = qMin<qint64>(chunkSize, 256 << 10);
            QByteArray chunk;
            for (;;) {
                const qint64 kept = chunk.size();
                chunk.resize(int(kept + size));
                const qint64 got = device.read(chunk.data() + kept, size);
                chunk.resize(int(kept + qMax<qint64>(got, 0)));
                if (got <= 0)
                    break;
                const int end = chunk.lastIndexOf("\n\n");
                // A paragraph longer than several chunks is cut anyway: no real list has
                // one, and its lines are bounded in each part alike.
                if (end < 0 && chunk.size() < 8 * chunkSize)
                    continue;
                const int cut = end < 0 ? chunk.size() : end + 2;
                QByteArray rest;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    if (!spare.empty()) {
                        rest = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                // A reserved buffer keeps its room however small it is made, empty included.
                if (rest.capacity() < chunkSize)
                    rest.reserve(int(chunkSize + (64 << 10)));
                rest.resize(chunk.size() - cut);
                std::memcpy(rest.data(), chunk.constData() + cut, size_t(rest.size()));
                chunk.truncate(cut);
                if (!submit(std::move(chunk)))
                    return;
                chunk = std::move(rest);
                size = qMin(chunkSize, 2 * size);
            }
            if (!chunk.isEmpty())
                submit(std::move(chunk));
        });

        // Should a merge throw, the reader is told to stop before it is waited for.
        {
            const Raise stop{mutex, changed, stopped};
            for (;;) {
                std::future<Result> oldest;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return !pending.empty() || allRead; });
                    if (pending.empty())
                        break;
                    oldest = std::move(pending.front());
                    pending.pop_front();
                }
                changed.notify_all();
                Result result = oldest.get();
                merge(result);
            }
        }
        reader.get();
    }

private:
    // Raises a flag under the lock and wakes the other side as its scope is left, however.
    struct Raise
    {
        std::mutex &mutex;
        std::condition_variable &changed;
        bool &flag;
        ~Raise()
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                flag = true;
            }
            changed.notify_all();
        }
    };
};
