// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the test programs of the ThreadSanitizer build only.
//
// Qt is not instrumented: QMutex and QSemaphore lock with futexes inside libQt5Core, and
// posted events pass from thread to thread behind such a lock, none of which ThreadSanitizer
// can see; every value handed over that way would be reported as a race. Our code reaches
// these through exported functions; the test program defines them, so its calls come here,
// go on to Qt's own and tell ThreadSanitizer what happened. An event posted to an object
// releases that object; its delivery, on the object's thread, acquires it. A thread's end,
// the objects it deleted as it finished included, comes before the wait() that sees it.
#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>

#include <functional>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template<typename F> F qtFunction(const char *symbol)
{
    void *function = dlsym(RTLD_NEXT, symbol);
    if (!function)
        qFatal("qtsync: %s not found", symbol);
    return reinterpret_cast<F>(function);
}

bool onEventDelivery(void **data)
{
    __tsan_acquire(data[0]); // the receiver
    return false;
}

[[maybe_unused]] const bool deliveryHooked =
    QInternal::registerCallback(QInternal::EventNotifyCallback, onEventDelivery);

// Destroyed with the thread's local data: after the objects posted for deletion when the
// thread finished, before Qt lets wait() return.
class ThreadEnd
{
public:
    explicit ThreadEnd(QThread *thread)
        : m_thread(thread)
    {
    }
    ~ThreadEnd() { __tsan_release(m_thread); }
    ThreadEnd(const ThreadEnd &) = delete;
    ThreadEnd &operator=(const ThreadEnd &) = delete;

private:
    QThread *m_thread;
};

} // namespace

void QThread::start(Priority priority)
{
    static const auto real = qtFunction<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    static QThreadStorage<ThreadEnd *> ends;
    connect(
        this, &QThread::started, this, [this] { ends.setLocalData(new ThreadEnd(this)); }, Qt::DirectConnection);
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = qtFunction<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto real = qtFunction<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    static const auto real = qtFunction<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(object);
    return real(object, slot, type, ret);
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto real =
        qtFunction<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(receiver);
    real(receiver, event, priority);
}

void QObject::deleteLater()
{
    static const auto real = qtFunction<void (*)(QObject *)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(this);
    real(this);
}

// A function handed to the pool is run on one of its threads, behind the pool's own lock:
// what the caller made before start() comes before the function runs.
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto real =
        qtFunction<void (*)(QThreadPool *, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    __tsan_release(this);
    real(
        this,
        [this, run = std::move(functionToRun)] {
            __tsan_acquire(this);
            run();
        },
        priority);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtFunction<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtFunction<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto real = qtFunction<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

void QSemaphore::acquire(int n)
{
    static const auto real = qtFunction<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto real = qtFunction<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = real(this, n);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto real = qtFunction<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = real(this, n, timeout);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

void QSemaphore::release(int n)
{
    static const auto real = qtFunction<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}
