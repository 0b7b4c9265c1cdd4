/*
 * Uploads a picture unscaled to an X server pixmap and has the server's RENDER extension enlarge
 * it into a window by a whole factor. Available checks the server, and For then looks up the pixel
 * formats and makes a RENDER picture over the window, which lasts as long as the object. Show
 * sends the pixels and composites them, while Fill paints plain areas such as margins. Impl keeps
 * the pixmap and its scaling transform between calls, so frames of the same size and factor resend
 * just the pixels.
 */
#include "host/qt/ServerScaler.h"

#include <xcb/render.h>

#include <algorithm>

#include "host/qt/XConnection.h"

namespace {

// The RENDER formats of the picture (depth 24, 0xRRGGBB in 32-bit pixels)
// and of the window's visual.
struct Formats {
    // Zero means not found; For gives up unless both are set.
    xcb_render_pictformat_t picture = 0, window = 0;
};

Formats FindFormats(xcb_connection_t* connection, xcb_visualid_t visual)
{
    Formats found;
    // The iterators below walk inside this reply's memory, so it has to outlive both loops.
    Freed<xcb_render_query_pict_formats_reply_t> formats{
        xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr)};
    if (!formats.reply) return found;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.reply); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_directformat_t& direct = it.data->direct;
        // The masks and shifts must match 0xRRGGBB exactly, because the pixels are sent without
        // conversion.
        if (it.data->type == XCB_RENDER_PICT_TYPE_DIRECT && it.data->depth == 24 && direct.red_shift == 16 &&
            direct.red_mask == 0xFF && direct.green_shift == 8 && direct.green_mask == 0xFF && direct.blue_shift == 0 &&
            direct.blue_mask == 0xFF)
            found.picture = it.data->id;
    }
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats.reply); screens.rem;
         xcb_render_pictscreen_next(&screens))
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths))
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals))
                if (visuals.data->visual == visual) found.window = visuals.data->format;
    return found;
}

}  // namespace

struct ServerScaler::Impl {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_pixmap_t pixmap = 0;
    xcb_gcontext_t gc = 0;
    xcb_render_picture_t source = 0, target = 0;
    xcb_render_pictformat_t pictureFormat = 0;
    // The pixmap's size, and the factor whose transform is set on source (0: none yet).
    int width = 0, height = 0, factor = 0;

    // A pixmap and its picture of the picture's size, made again when it changes.
    void Prepare(int pictureWidth, int pictureHeight)
    {
        if (pictureWidth == width && pictureHeight == height) return;
        Release();
        width = pictureWidth;
        height = pictureHeight;
        pixmap = xcb_generate_id(connection);
        // Depth 24 has to agree with pictureFormat; the window just tells the server which screen
        // the pixmap is for.
        xcb_create_pixmap(connection, 24, pixmap, window, width, height);
        gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, pixmap, 0, nullptr);
        source = xcb_generate_id(connection);
        xcb_render_create_picture(connection, source, pixmap, pictureFormat, 0, nullptr);
        static const char kNearest[] = "nearest";
        // Nearest takes one source pixel for each window pixel, without blending, so blocks keep
        // hard edges. The name goes out by length, without its terminating zero.
        xcb_render_set_picture_filter(connection, source, sizeof kNearest - 1, kNearest, 0, nullptr);
        // The new source picture has no transform yet; 0 makes Show set one even if the factor is
        // unchanged.
        factor = 0;
    }

    // Skips ids that are 0, so it may run before the first Prepare. It leaves width and height
    // alone: a caller other than the destructor must set them again, as Prepare does, or the next
    // Prepare would take the freed pixmap for a usable one.
    void Release()
    {
        if (source) xcb_render_free_picture(connection, source);
        if (gc) xcb_free_gc(connection, gc);
        if (pixmap) xcb_free_pixmap(connection, pixmap);
        source = gc = pixmap = 0;
    }
};

bool ServerScaler::Available()
{
    xcb_connection_t* connection = XConnection();
    if (!connection) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // This reply belongs to xcb's own cache and must not be freed.
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    // Our pixels go out as they lie in memory: 32 bits, least significant byte first.
    return render && render->present && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

std::unique_ptr<ServerScaler> ServerScaler::For(unsigned long window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection || !Available()) return nullptr;
    // Waits for the server's answer. The visual is needed because the target picture's format has
    // to match the window's.
    Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr)};
    if (!attributes.reply) return nullptr;
    const Formats formats = FindFormats(connection, attributes.reply->visual);
    if (!formats.picture || !formats.window) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->connection = connection;
    impl->window = window;
    impl->pictureFormat = formats.picture;
    impl->target = xcb_generate_id(connection);
    xcb_render_create_picture(connection, impl->target, window, formats.window, 0, nullptr);
    return std::unique_ptr<ServerScaler>(new ServerScaler(std::move(impl)));
}

ServerScaler::ServerScaler(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

// Frees what Impl made on the server, but neither the window nor the connection. The flush sends
// the requests now instead of leaving them buffered.
ServerScaler::~ServerScaler()
{
    impl->Release();
    xcb_render_free_picture(impl->connection, impl->target);
    xcb_flush(impl->connection);
}

void ServerScaler::Show(const TBitmap& picture, int factor, QPoint at)
{
    impl->Prepare(picture.Width(), picture.Height());
    xcb_connection_t* connection = impl->connection;
    if (factor != impl->factor) {
        // Maps window pixels to picture pixels: (x, y) / factor, exactly in
        // 16.16 fixed point. For a power of two it is an affine scale, which
        // the server does fast; any other factor goes through the projective
        // row, which is exact for every factor but slower.
        const bool powerOfTwo = (factor & (factor - 1)) == 0;
        // Factor 4 gives step 16384 (0.25) and divisor 65536 (1.0). Factor 3 gives step 1.0 and
        // divisor 3.0, so x = 7.5, the centre of pixel 7, becomes 2.5, in source pixel 2; 65536 /
        // 3 would not be whole.
        const int32_t step = powerOfTwo ? (1 << 16) / factor : 1 << 16, divisor = powerOfTwo ? 1 << 16 : factor << 16;
        const xcb_render_transform_t scale{step, 0, 0, 0, step, 0, 0, 0, divisor};
        xcb_render_set_picture_transform(connection, impl->source, scale);
        impl->factor = factor;
    }
    // Rows in as few requests as the server takes.
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * 4;
    // The limit comes in 4-byte units; 64 bytes are held back for the request's header. With a
    // limit of 65535 units, 262076 bytes remain: a picture 640 wide has rows of 2560 bytes, so 102
    // fit, and 480 rows take five requests.
    const size_t requestBytes = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4 - 64;
    // At least one row, or the loop would never advance.
    const int rowsPerRequest = std::max<int>(1, static_cast<int>(requestBytes / rowBytes));
    for (int y = 0; y < picture.Height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, picture.Height() - y);
        // Sends several rows from one pointer, which relies on the bitmap's rows lying top to
        // bottom without gaps.
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, impl->pixmap, impl->gc,
                      static_cast<uint16_t>(picture.Width()), static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y),
                      0, 24, static_cast<uint32_t>(rows * rowBytes),
                      reinterpret_cast<const uint8_t*>(picture.Scanline(y)));
    }
    // The size is that of the enlarged result, since the transform maps window pixels back to the
    // source. SRC replaces what was there. The server handles requests in order, so the rows above
    // have arrived by then.
    xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, impl->source, XCB_RENDER_PICTURE_NONE, impl->target, 0, 0,
                         0, 0, static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                         static_cast<uint16_t>(picture.Width() * factor),
                         static_cast<uint16_t>(picture.Height() * factor));
    xcb_flush(connection);
}

void ServerScaler::Fill(const QRect& area, uint32_t colour)
{
    // RENDER takes 16 bits per channel; multiplying by 0x101 repeats the byte, so 0xFF becomes
    // 0xFFFF and 0x80 becomes 0x8080.
    auto channel = [colour](int shift) { return static_cast<uint16_t>(((colour >> shift) & 0xFF) * 0x101); };
    const xcb_render_color_t fill{channel(16), channel(8), channel(0), 0xFFFF};
    const xcb_rectangle_t rectangle{static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                                    static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height())};
    xcb_render_fill_rectangles(impl->connection, XCB_RENDER_PICT_OP_SRC, impl->target, fill, 1, &rectangle);
    xcb_flush(impl->connection);
}
