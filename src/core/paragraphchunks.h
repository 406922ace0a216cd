// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <deque>
#include <future>
#include <utility>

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
        std::deque<std::future<Result>> pending;
        auto mergeOldest = [&] {
            Result result = pending.front().get();
            pending.pop_front();
            merge(result);
        };
        auto submit = [&](QByteArray bytes) {
            if (int(pending.size()) >= threads)
                mergeOldest();
            pending.push_back(
                std::async(std::launch::async, [bytes = std::move(bytes), &parse] { return parse(bytes); }));
        };

        // Each chunk ends after the last blank line its bytes hold; the rest begins the next.
        QByteArray chunk;
        for (;;) {
            const qint64 kept = chunk.size();
            chunk.resize(int(kept + chunkSize));
            const qint64 got = device.read(chunk.data() + kept, chunkSize);
            chunk.resize(int(kept + qMax<qint64>(got, 0)));
            if (got <= 0)
                break;
            const int end = chunk.lastIndexOf("\n\n");
            // A paragraph longer than several chunks is cut anyway: no real list has one,
            // and its lines are bounded in each part alike.
            if (end < 0 && chunk.size() < 8 * chunkSize)
                continue;
            const int cut = end < 0 ? chunk.size() : end + 2;
            QByteArray rest = chunk.mid(cut);
            chunk.truncate(cut);
            submit(std::move(chunk));
            chunk = std::move(rest);
        }
        if (!chunk.isEmpty())
            submit(std::move(chunk));
        while (!pending.empty())
            mergeOldest();
    }
};
