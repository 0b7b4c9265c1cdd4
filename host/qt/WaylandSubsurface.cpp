/*
 * Shares memory buffers with the Wayland compositor and shows them in a sub-surface laid over a
 * window's surface. For binds the compositor's globals on an event queue of its own, creates the
 * sub-surface and starts a dispatcher thread. Show then takes a free buffer, lets the caller paint
 * it, commits it and marks it busy. The compositor's release comes in on the dispatcher, which
 * posts it to Qt's thread; there the buffer becomes free and OnReady is called, so the busy flags
 * need no lock. Destruction joins the dispatcher before it destroys what that thread uses.
 */
#include "host/qt/WaylandSubsurface.h"

#include <fcntl.h>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMostBuffers = 3;

void* NativeResource(const char* name, QWindow* window = nullptr)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native) return nullptr;
    return window ? native->nativeResourceForWindow(name, window) : native->nativeResourceForIntegration(name);
}

}  // namespace

struct WaylandSubsurface::Impl {
    struct Buffer {
        wl_buffer* buffer = nullptr;
        void* pixels = nullptr;
        size_t bytes = 0;
        QSize size;
        bool busy = false;  // held by the compositor until it releases it
        // The release listener is handed only the Buffer, and reaches the Impl through this.
        Impl* owner = nullptr;
    };

    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* wrapped = nullptr;  // the display, its new objects on our queue
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    // Qt's surface, not ours: the destructor leaves it alone, and Over compares it with the
    // surface the window has now.
    wl_surface* parent = nullptr;
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    // Held by pointer, so the address given to a buffer's listener stays valid when the vector
    // grows or erases.
    std::vector<std::unique_ptr<Buffer>> buffers;
    // Starts as an invalid size, so the first frame counts as a change of size and is damaged
    // whole.
    QSize shownSize;  // of the last frame committed
    // Our queue's events are dispatched on a thread of our own, which hands
    // each to Qt's thread through `context`: Qt's thread never waits for
    // the compositor, and all state is touched there alone.
    std::thread dispatcher;
    int stopPipe[2] = {-1, -1};  // written to stop the dispatcher
    // Calls still queued for it are dropped when it is destroyed, so none runs on a dead Impl.
    QObject context;
    std::function<void()>* onReady = nullptr;

    ~Impl();
    bool Bind();
    bool Create(QWindow* window);
    bool Ready() const;
    Buffer* FreeBuffer(QSize size);
    std::unique_ptr<Buffer> NewBuffer(QSize size);
    static void Destroy(Buffer& buffer);
    void Post(std::function<void()> call)
    {
        QMetaObject::invokeMethod(&context, std::move(call), Qt::QueuedConnection);
    }
    void Released(const Buffer* released);
    void Dispatch();

    // The listeners: the registry's in the first round trip, on Qt's thread;
    // the buffers' on the dispatcher's.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}
    static void BufferReleased(void* data, wl_buffer* /*buffer*/);
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};
    static constexpr wl_buffer_listener kBufferListener = {BufferReleased};
};

// Takes the globals we need and ignores the rest. The compositor must offer version 4, the first
// whose surfaces have the damage_buffer request Show uses; with an older one the pointer stays
// null and Bind fails.
void WaylandSubsurface::Impl::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                     uint32_t version)
{
    auto* impl = static_cast<Impl*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        impl->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        impl->subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        impl->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

bool WaylandSubsurface::Impl::Bind()
{
    display = static_cast<wl_display*>(NativeResource("wl_display"));
    if (!display) return false;
    queue = wl_display_create_queue(display);
    wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    // Objects made through the wrapper start on our queue, so none of their events can slip into
    // Qt's default queue first.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    registry = wl_display_get_registry(wrapped);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // Once, before our dispatcher starts: the globals the compositor offers.
    if (wl_display_roundtrip_queue(display, queue) < 0) return false;
    return compositor && subcompositor && shm;
}

// On failure what was made so far is left to the destructor, which checks each member before it
// destroys it. The thread starts last, when nothing more can fail.
bool WaylandSubsurface::Impl::Create(QWindow* window)
{
    parent = static_cast<wl_surface*>(NativeResource("surface", window));
    if (!parent || !Bind()) return false;
    surface = wl_compositor_create_surface(compositor);
    subsurface = wl_subcompositor_get_subsurface(subcompositor, surface, parent);
    // Its commits show at once, not at the window's next commit.
    wl_subsurface_set_desync(subsurface);
    const QMargins frame = window->frameMargins();
    // The window's surface includes the frame Qt draws, so the picture is moved past it: margins
    // of 4 left and 30 top put it at (4, 30).
    wl_subsurface_set_position(subsurface, frame.left(), frame.top());
    wl_region* none = wl_compositor_create_region(compositor);
    // An empty region takes no input, whereas a surface with none set takes it everywhere. The
    // surface copies the region, so ours can go at once.
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    if (pipe2(stopPipe, O_CLOEXEC) != 0) return false;
    dispatcher = std::thread([this] { Dispatch(); });
    return true;
}

// Reads the connection alongside Qt's own reader (libwayland shares out what
// either reads), dispatches our queue, and stops when told through the pipe.
void WaylandSubsurface::Impl::Dispatch()
{
    for (;;) {
        // Preparing a read fails while our queue still holds events, so those are dispatched
        // first. Once it succeeds, this thread must either read or cancel, or Qt's reader would
        // wait for it.
        while (wl_display_prepare_read_queue(display, queue) != 0)
            if (wl_display_dispatch_queue_pending(display, queue) < 0) return;
        wl_display_flush(display);
        pollfd wanted[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        const int ready = poll(wanted, 2, -1);
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(display);
            continue;
        }
        // Told to stop, or the connection is gone.
        if (ready < 0 || wanted[1].revents != 0 || (wanted[0].revents & POLLIN) == 0) {
            wl_display_cancel_read(display);
            return;
        }
        // This only sorts the events into their queues; ours are dispatched at the top of the next
        // round.
        if (wl_display_read_events(display) < 0) return;
    }
}

// The order matters: the dispatcher uses the queue and the display, so it ends first, and the
// objects on the queue go before the queue itself. The display is Qt's and stays open.
WaylandSubsurface::Impl::~Impl()
{
    if (dispatcher.joinable()) {
        const char stop = 0;
        // The read end is still open even if the dispatcher has already returned, so the write
        // cannot raise SIGPIPE. Without this byte, join could wait forever.
        while (write(stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        dispatcher.join();
    }
    for (const int end : stopPipe)
        if (end >= 0) close(end);
    for (auto& buffer : buffers) Destroy(*buffer);
    if (subsurface) wl_subsurface_destroy(subsurface);
    if (surface) wl_surface_destroy(surface);
    if (shm) wl_shm_destroy(shm);
    if (subcompositor) wl_subcompositor_destroy(subcompositor);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (wrapped) wl_proxy_wrapper_destroy(wrapped);
    if (display) wl_display_flush(display);
    if (queue) wl_event_queue_destroy(queue);
}

// Runs on the dispatcher's thread, so it reads only `owner`, which was set before the listener was
// added, and leaves the busy flag to Released.
void WaylandSubsurface::Impl::BufferReleased(void* data, wl_buffer* /*buffer*/)
{
    auto* buffer = static_cast<Buffer*>(data);
    Impl* owner = buffer->owner;
    owner->Post([owner, buffer] { owner->Released(buffer); });
}

// Makes an anonymous memory file, maps it here and passes its descriptor to the compositor, so
// both see the same pixels. At 4800 x 3200 the stride is 19200 bytes and the whole 61440000. Null
// if the memory cannot be had.
std::unique_ptr<WaylandSubsurface::Impl::Buffer> WaylandSubsurface::Impl::NewBuffer(QSize size)
{
    const int stride = size.width() * 4;
    const size_t bytes = static_cast<size_t>(stride) * size.height();
    const int file = memfd_create("verdigris-picture", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    void* pixels = MAP_FAILED;
    // The new file is empty; this gives it its length, filled with zeros.
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (pixels == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, file, static_cast<int32_t>(bytes));
    auto buffer = std::make_unique<Buffer>();
    buffer->owner = this;
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
    // The buffer keeps the pool's memory alive, and our mapping outlasts the descriptor, so
    // neither pool nor file is needed any longer.
    wl_shm_pool_destroy(pool);
    close(file);
    buffer->pixels = pixels;
    buffer->bytes = bytes;
    buffer->size = size;
    return buffer;
}

void WaylandSubsurface::Impl::Destroy(Buffer& buffer)
{
    wl_buffer_destroy(buffer.buffer);
    munmap(buffer.pixels, buffer.bytes);
}

// A free buffer of `size`, made when there are fewer than three; buffers of
// another size (the screen changed) go as soon as they are free.
WaylandSubsurface::Impl::Buffer* WaylandSubsurface::Impl::FreeBuffer(QSize size)
{
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (!(*it)->busy && (*it)->size != size) {
            Destroy(**it);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
    // The sweep above removed the free buffers of other sizes, so a free one found here fits.
    for (auto& buffer : buffers)
        if (!buffer->busy) return buffer.get();
    // Busy buffers of an old size count too: if all three are held when the size changes, no frame
    // is shown until one is released.
    if (buffers.size() >= kMostBuffers) return nullptr;
    std::unique_ptr<Buffer> made = NewBuffer(size);
    if (!made) return nullptr;
    buffers.push_back(std::move(made));
    return buffers.back().get();
}

// Sizes do not matter here, since FreeBuffer replaces a free buffer of the wrong size.
bool WaylandSubsurface::Impl::Ready() const
{
    return buffers.size() < kMostBuffers ||
           std::any_of(buffers.begin(), buffers.end(), [](const auto& buffer) { return !buffer->busy; });
}

// Runs on Qt's thread. The handler is called at each release, also when another buffer was free
// already.
void WaylandSubsurface::Impl::Released(const Buffer* released)
{
    for (auto& buffer : buffers)
        if (buffer.get() == released) buffer->busy = false;
    if (Ready() && onReady && *onReady) (*onReady)();
}

bool WaylandSubsurface::Available() { return QGuiApplication::platformName().startsWith("wayland"); }

std::unique_ptr<WaylandSubsurface> WaylandSubsurface::For(QWindow* window)
{
    // The surface is checked before `lacking` can be set, so a window that has none yet does not
    // count against the compositor.
    if (!window || !Available() || !NativeResource("surface", window)) return nullptr;
    // A compositor that lacks what we need lacks it for good: asked once.
    static bool lacking = false;
    if (lacking) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (!impl->Create(window)) {
        lacking = true;
        return nullptr;
    }
    return std::unique_ptr<WaylandSubsurface>(new WaylandSubsurface(std::move(impl)));
}

WaylandSubsurface::WaylandSubsurface(std::unique_ptr<Impl> made) : impl(std::move(made)) { impl->onReady = &OnReady; }

// Stands here because unique_ptr needs the complete Impl. `impl` is declared after OnReady and so
// is destroyed first, while the handler it points to still exists.
WaylandSubsurface::~WaylandSubsurface() = default;

bool WaylandSubsurface::Over(QWindow* window) const { return NativeResource("surface", window) == impl->parent; }

bool WaylandSubsurface::Ready() const { return impl->Ready(); }

// Without a free buffer the frame is dropped and `paint` is not called. What is set on the surface
// is only pending until the commit, which applies buffer, scale and damage together.
void WaylandSubsurface::Show(QSize size, int scale, const Painter& paint)
{
    Impl::Buffer* buffer = impl->FreeBuffer(size);
    if (!buffer) return;
    const QRegion written = paint(static_cast<uchar*>(buffer->pixels), static_cast<qsizetype>(size.width()) * 4);
    wl_surface* surface = impl->surface;
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, buffer->buffer, 0, 0);
    // After a change of size everything is damaged, whatever `paint` returned. The opaque region
    // is in logical pixels: 4800 x 3200 at scale 2 gives 2400 x 1600. It lets the compositor skip
    // what lies beneath.
    if (size != impl->shownSize) {
        wl_surface_damage_buffer(surface, 0, 0, size.width(), size.height());
        wl_region* opaque = wl_compositor_create_region(impl->compositor);
        wl_region_add(opaque, 0, 0, size.width() / scale, size.height() / scale);
        wl_surface_set_opaque_region(surface, opaque);
        wl_region_destroy(opaque);
        impl->shownSize = size;
    } else {
        // This damage is in buffer pixels, as the painter's area is, so it needs no scaling.
        for (const QRect& rect : written)
            wl_surface_damage_buffer(surface, rect.x(), rect.y(), rect.width(), rect.height());
    }
    wl_surface_commit(surface);
    wl_display_flush(impl->display);
    // Setting it after the commit loses no release, since Released runs on this same thread,
    // later.
    buffer->busy = true;
}
