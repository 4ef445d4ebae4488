// Starts a program and tells how long it took until a window of the given class was
// mapped at the given frame, as the X server saw it. The clock starts just before the
// fork, so the figure holds the exec, the dynamic loader and everything up to the map.
//   velk_bench_map_timer CLASS WxH+X+Y TIMEOUT_SECONDS -- PROGRAM [ARGUMENTS...]
// Prints "pid <pid>" at once, then "mapped <milliseconds>" (or "timeout"), then stays
// the program's parent until it ends; SIGTERM is passed on to it. Plain xcb, no Qt: the
// timer must not cost what it measures.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t child = -1;

void passOn(int signal)
{
    if (child > 0)
        kill(child, signal);
}

struct Frame {
    int width = 0, height = 0, x = 0, y = 0;
    bool operator==(const Frame&) const = default;
};

enum class ClassMatch { yes, no, notYetSet };

ClassMatch classOf(xcb_connection_t* c, xcb_window_t window, const std::string& wanted)
{
    auto cookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return ClassMatch::no; // the window is gone
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    bool found = false;
    // Instance and class, each ended by a zero.
    for (int at = 0; at < length && !found;) {
        const std::string part(value + at, strnlen(value + at, length - at));
        found = part == wanted;
        at += int(part.size()) + 1;
    }
    free(reply);
    return found ? ClassMatch::yes : length == 0 ? ClassMatch::notYetSet : ClassMatch::no;
}

bool viewableAt(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, Frame& frame)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!viewable)
        return false;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    const bool known = geometry && origin;
    if (known)
        frame = {geometry->width, geometry->height, origin->dst_x, origin->dst_y};
    free(geometry);
    free(origin);
    return known;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fputs("usage: velk_bench_map_timer CLASS WxH+X+Y TIMEOUT_SECONDS -- PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const std::string wantedClass = argv[1];
    Frame wanted;
    if (std::sscanf(argv[2], "%dx%d+%d+%d", &wanted.width, &wanted.height, &wanted.x, &wanted.y) != 4) {
        std::fprintf(stderr, "velk_bench_map_timer: '%s' is no WxH+X+Y frame\n", argv[2]);
        return 2;
    }
    const auto limit = std::chrono::seconds(std::atoi(argv[3]));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("velk_bench_map_timer: no X display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Top-level windows are made as the root's children, before a window manager adopts them.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::signal(SIGTERM, passOn);
    std::signal(SIGINT, passOn);
    const auto start = std::chrono::steady_clock::now();
    child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        std::perror("velk_bench_map_timer: exec");
        _exit(127);
    }
    std::printf("pid %d\n", int(child));
    std::fflush(stdout);

    std::set<xcb_window_t> candidates;
    bool mapped = false;
    const uint32_t windowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!mapped) {
        const auto left = limit - (std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::milliseconds(0))
            break;
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                const xcb_window_t made = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
                // Its map may come before this selection takes hold: the state is read below.
                xcb_change_window_attributes(c, made, XCB_CW_EVENT_MASK, &windowEvents);
                candidates.insert(made);
            }
            changed = true;
            free(event);
        }
        // A window manager's frame, not the window, may be what the root hears being mapped:
        // every window seen so far is asked again.
        for (auto it = candidates.begin(); changed && it != candidates.end() && !mapped;) {
            const ClassMatch match = classOf(c, *it, wantedClass);
            if (match == ClassMatch::no) { // another program's, or a window manager's frame
                it = candidates.erase(it);
                continue;
            }
            Frame frame;
            mapped = match == ClassMatch::yes && viewableAt(c, root, *it, frame) && frame == wanted;
            ++it;
        }
        if (mapped || xcb_connection_has_error(c))
            break;
        poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
    }
    if (mapped) {
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        std::printf("mapped %.1f\n", elapsed.count());
    } else {
        std::puts("timeout");
    }
    std::fflush(stdout);
    xcb_disconnect(c);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return mapped ? 0 : 1;
}
