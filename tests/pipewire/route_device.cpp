// A sound card for the tests' private PipeWire: a device with routes (speakers, headphones and a
// microphone), as a card of the ALSA monitor has them, and its sink.
//
//   kvor_test_route_device <node name> <card description>
//
// The device is this program's own SPA device, exported to the daemon; it lists its routes
// (SPA_PARAM_EnumRoute), names the active ones (SPA_PARAM_Route) and switches routes when asked to
// (`pw-cli set-param <device> Route '{ index: 1, device: 0 }'`). The sink is a null sink made by the
// daemon that names the device and its first output (device.id, card.profile.device = 0). Both go when
// this program ends. It prints "ready" once both are there, and reads commands, one a line:
//   route <index>                 makes the route active on its device
//   available <index> yes|no      plugs or unplugs it
// It ends at the end of its input or when the daemon goes.
#include <pipewire/pipewire.h>
#include <spa/monitor/device.h>
#include <spa/monitor/utils.h>
#include <spa/param/route.h>
#include <spa/pod/builder.h>
#include <spa/pod/parser.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// One route as the device reports it. available holds an SPA availability id that setAvailable
// rewrites; the other fields keep the values main gives them.
struct RouteDef {
    const char* name;
    const char* description;
    spa_direction direction;
    int device; // the card.profile.device it serves
    int priority;
    uint32_t available;
};

// The exported SPA device and the client's PipeWire state in one object. Its static methods form
// the device's method table and its loop callbacks get the same Card as data, so every path,
// whether a daemon request or a line on standard input, ends up reading or changing routes and
// active.
struct Card {
    spa_device device{};
    spa_hook_list hooks{};
    std::vector<RouteDef> routes;
    // Holds one active route per profile device. main starts it as {0: speakers, 1: microphone},
    // and enumParams reports Route params in this map's key order.
    std::map<int, int> active; // card.profile.device -> route index
    // Sent with every info emission. touch toggles the serial bit of an entry, which is how
    // listeners learn that the param must be enumerated again.
    spa_param_info params[2] = {SPA_PARAM_INFO(SPA_PARAM_EnumRoute, SPA_PARAM_INFO_READ),
                                SPA_PARAM_INFO(SPA_PARAM_Route, SPA_PARAM_INFO_READWRITE)};
    std::string description;

    pw_main_loop* loop = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener{};
    pw_proxy* exported = nullptr;
    spa_hook exportedListener{};
    pw_proxy* sink = nullptr;
    spa_hook sinkListener{};
    std::string nodeName;
    // Bytes read from standard input that do not yet end in a newline; onInput keeps them here
    // until the rest of the line arrives.
    std::string input;

    // Emits device info to the hooks. With full set, the props change flag is also set, so the
    // dictionary is sent; this happens for a new listener, while later updates only announce
    // params. items and props live on this stack frame, so listeners can use them only during the
    // emit.
    void emitInfo(bool full)
    {
        spa_device_info info = SPA_DEVICE_INFO_INIT();
        spa_dict_item items[] = {
            SPA_DICT_ITEM_INIT(PW_KEY_DEVICE_NAME, "kvor_test_card"),
            SPA_DICT_ITEM_INIT(PW_KEY_DEVICE_DESCRIPTION, description.c_str()),
            SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_CLASS, "Audio/Device"),
            SPA_DICT_ITEM_INIT(PW_KEY_DEVICE_API, "kvor-test"),
        };
        spa_dict props = SPA_DICT_INIT_ARRAY(items);
        info.change_mask = SPA_DEVICE_CHANGE_MASK_PARAMS | (full ? SPA_DEVICE_CHANGE_MASK_PROPS : 0);
        info.props = &props;
        info.params = params;
        info.n_params = 2;
        spa_device_emit_info(&hooks, &info);
    }

    // Tells the listeners that a param's values changed.
    void touch(uint32_t id)
    {
        // Flipping SPA_PARAM_INFO_SERIAL makes this entry's flags differ from the ones last sent,
        // whichever way the bit stood.
        for (spa_param_info& param : params)
            if (param.id == id)
                param.flags ^= SPA_PARAM_INFO_SERIAL;
    }

    // Builds one route into b. EnumRoute entries carry index, direction, name, description,
    // priority, availability and devices. Route entries also carry device and save=false. index
    // must lie within routes; activate, enumParams and setParam check this first.
    spa_pod* build(spa_pod_builder* b, uint32_t id, int index)
    {
        const RouteDef& route = routes[static_cast<std::size_t>(index)];
        spa_pod_frame f[2];
        spa_pod_builder_push_object(b, &f[0], SPA_TYPE_OBJECT_ParamRoute, id);
        spa_pod_builder_add(b, SPA_PARAM_ROUTE_index, SPA_POD_Int(index), SPA_PARAM_ROUTE_direction,
                            SPA_POD_Id(route.direction), SPA_PARAM_ROUTE_name, SPA_POD_String(route.name),
                            SPA_PARAM_ROUTE_description, SPA_POD_String(route.description),
                            SPA_PARAM_ROUTE_priority, SPA_POD_Int(route.priority), SPA_PARAM_ROUTE_available,
                            SPA_POD_Id(route.available), 0);
        if (id == SPA_PARAM_Route)
            spa_pod_builder_add(b, SPA_PARAM_ROUTE_device, SPA_POD_Int(route.device), SPA_PARAM_ROUTE_save,
                                SPA_POD_Bool(false), 0);
        // devices is an array of one int, the profile device the route serves, e.g. [1] for the
        // microphone.
        spa_pod_builder_prop(b, SPA_PARAM_ROUTE_devices, 0);
        spa_pod_builder_push_array(b, &f[1]);
        spa_pod_builder_int(b, route.device);
        spa_pod_builder_pop(b, &f[1]);
        return static_cast<spa_pod*>(spa_pod_builder_pop(b, &f[0]));
    }

    // Makes a route the active one for the profile device it serves, replacing the route active
    // there. An out-of-range or already active index changes nothing and emits nothing.
    void activate(int index)
    {
        if (index < 0 || index >= static_cast<int>(routes.size()))
            return;
        // A reference into the map, so the assignment below replaces that device's entry.
        int& active = this->active[routes[static_cast<std::size_t>(index)].device];
        if (active == index)
            return;
        active = index;
        touch(SPA_PARAM_Route);
        emitInfo(false);
    }

    // Plugs or unplugs a route. Both params are touched because availability appears in EnumRoute
    // entries and also in the Route entries built for active routes. Activity is left as it was,
    // so an unplugged route can stay active.
    void setAvailable(int index, bool available)
    {
        if (index < 0 || index >= static_cast<int>(routes.size()))
            return;
        routes[static_cast<std::size_t>(index)].available =
            available ? SPA_PARAM_AVAILABILITY_yes : SPA_PARAM_AVAILABILITY_no;
        touch(SPA_PARAM_EnumRoute);
        touch(SPA_PARAM_Route);
        emitInfo(false);
    }

    // Isolates the hook list so that the full info reaches only the listener being added, then
    // joins the earlier listeners back.
    static int addListener(void* object, spa_hook* listener, const spa_device_events* events, void* data)
    {
        auto* self = static_cast<Card*>(object);
        spa_hook_list save;
        spa_hook_list_isolate(&self->hooks, &save, listener, events, data);
        self->emitInfo(true);
        spa_hook_list_join(&self->hooks, &save);
        return 0;
    }

    // Nothing is ever pending, so the result for seq is emitted at once.
    static int sync(void* object, int seq)
    {
        spa_device_emit_result(&static_cast<Card*>(object)->hooks, seq, 0, 0, nullptr);
        return 0;
    }

    // Emits at most num params from position start, using indexes into the list built below.
    // EnumRoute lists every route and Route lists each device's active route; any other id gets
    // -ENOENT. For example, EnumRoute with start 1 and num 1 emits only the headphones, with index
    // 1 and next 2. The filter is ignored.
    static int enumParams(void* object, int seq, uint32_t id, uint32_t start, uint32_t num, const spa_pod*)
    {
        auto* self = static_cast<Card*>(object);
        std::vector<int> indexes;
        if (id == SPA_PARAM_EnumRoute)
            for (int i = 0; i < static_cast<int>(self->routes.size()); ++i)
                indexes.push_back(i);
        else if (id == SPA_PARAM_Route)
            for (const auto& [device, index] : self->active)
                indexes.push_back(index);
        else
            return -ENOENT;
        uint32_t count = 0;
        for (uint32_t i = start; i < indexes.size() && count < num; ++i, ++count) {
            // Each param is built into a fresh stack buffer and emitted before that buffer goes
            // out of scope.
            uint8_t buffer[1024];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
            spa_result_device_params result{};
            result.id = id;
            result.index = i;
            result.next = i + 1;
            result.param = self->build(&b, id, indexes[i]);
            spa_device_emit_result(&self->hooks, seq, 0, SPA_RESULT_TYPE_DEVICE_PARAMS, &result);
        }
        return 0;
    }

    // Accepts only a Route param whose index names a route serving the given device. { index: 1,
    // device: 0 } activates the headphones; { index: 2, device: 0 } gets -EINVAL, because the
    // microphone serves device 1. The route's availability is not checked.
    static int setParam(void* object, uint32_t id, uint32_t, const spa_pod* param)
    {
        auto* self = static_cast<Card*>(object);
        int32_t index = -1, device = -1;
        if (id != SPA_PARAM_Route || !param ||
            spa_pod_parse_object(param, SPA_TYPE_OBJECT_ParamRoute, nullptr, SPA_PARAM_ROUTE_index,
                                 SPA_POD_Int(&index), SPA_PARAM_ROUTE_device, SPA_POD_Int(&device)) < 0)
            return -EINVAL;
        if (index < 0 || index >= static_cast<int>(self->routes.size()) ||
            self->routes[static_cast<std::size_t>(index)].device != device)
            return -EINVAL;
        self->activate(index);
        return 0;
    }

    void command(const std::string& line)
    {
        // The field widths keep verb and value within their buffers. Lines that match neither verb
        // are ignored.
        char verb[32] = {}, value[8] = {};
        int index = -1;
        const int fields = std::sscanf(line.c_str(), "%31s %d %7s", verb, &index, value);
        // "route 1" needs only the verb and the index. "available 1 yes" needs three fields, and
        // any value other than yes unplugs the route.
        if (fields >= 2 && std::strcmp(verb, "route") == 0)
            activate(index);
        else if (fields == 3 && std::strcmp(verb, "available") == 0)
            setAvailable(index, std::strcmp(value, "yes") == 0);
    }

    // Reads what standard input holds and runs each complete line. End of input, a hangup without
    // data or a read error quits the main loop, so main tears the device and sink down.
    static void onInput(void* data, int fd, uint32_t mask)
    {
        auto* self = static_cast<Card*>(data);
        char buffer[256];
        // With only SPA_IO_HUP or SPA_IO_ERR in mask, got is 0 and the loop quits.
        const ssize_t got = (mask & SPA_IO_IN) ? read(fd, buffer, sizeof buffer) : 0;
        if (got <= 0) {
            pw_main_loop_quit(self->loop);
            return;
        }
        self->input.append(buffer, static_cast<std::size_t>(got));
        // Each command's line is erased as it is handled, so a partial last line stays in input
        // until the next read.
        for (std::size_t end; (end = self->input.find('\n')) != std::string::npos;) {
            self->command(self->input.substr(0, end));
            self->input.erase(0, end + 1);
        }
    }

    // "ready" is printed only once the sink has its global id. The sink is created only after the
    // device is bound, so both are in the daemon by then; TestCard::start waits for this line.
    static void onSinkBound(void*, uint32_t)
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

    // The sink is created only once the device has its global id, because the sink's device.id
    // must name it. The sink check stops a second bound event from creating another sink.
    static void onDeviceBound(void* data, uint32_t id)
    {
        auto* self = static_cast<Card*>(data);
        if (self->sink)
            return;
        pw_properties* props = pw_properties_new(
            "factory.name", "support.null-audio-sink", PW_KEY_NODE_NAME, self->nodeName.c_str(),
            PW_KEY_NODE_DESCRIPTION, (self->description + " Analog Stereo").c_str(), PW_KEY_MEDIA_CLASS,
            "Audio/Sink", "audio.position", "[ FL FR ]", "audio.rate", "48000", "card.profile.device", "0",
            PW_KEY_PRIORITY_SESSION, "500", PW_KEY_PRIORITY_DRIVER, "500", PW_KEY_OBJECT_LINGER, "false",
            nullptr);
        pw_properties_setf(props, PW_KEY_DEVICE_ID, "%u", id);
        self->sink = static_cast<pw_proxy*>(pw_core_create_object(
            self->core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
        pw_properties_free(props);
        // The event tables are static, so they stay valid for as long as the listeners are
        // registered.
        static const pw_proxy_events events = [] {
            pw_proxy_events e{};
            e.version = PW_VERSION_PROXY_EVENTS;
            e.bound = &Card::onSinkBound;
            return e;
        }();
        if (self->sink)
            pw_proxy_add_listener(self->sink, &self->sinkListener, &events, self);
    }

    // Logs every error. Only a broken pipe on the core itself, meaning the daemon has gone, ends
    // the loop.
    static void onCoreError(void* data, uint32_t id, int, int res, const char* message)
    {
        auto* self = static_cast<Card*>(data);
        std::fprintf(stderr, "route device: error %d on %u: %s\n", res, id, message);
        if (id == PW_ID_CORE && res == -EPIPE)
            pw_main_loop_quit(self->loop);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on wrong use, and with 1 when there is no daemon or the export fails.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <node name> <card description>\n", argv[0]);
        return 2;
    }
    pw_init(&argc, &argv);
    Card card;
    card.nodeName = argv[1];
    card.description = argv[2];
    // Speakers and headphones serve profile device 0; the headphones start unplugged, with the
    // higher priority. The microphone serves device 1.
    card.routes = {
        {"analog-output-speaker", "Speakers", SPA_DIRECTION_OUTPUT, 0, 100, SPA_PARAM_AVAILABILITY_yes},
        {"analog-output-headphones", "Headphones", SPA_DIRECTION_OUTPUT, 0, 200, SPA_PARAM_AVAILABILITY_no},
        {"analog-input-mic", "Microphone", SPA_DIRECTION_INPUT, 1, 100, SPA_PARAM_AVAILABILITY_yes},
    };
    card.active = {{0, 0}, {1, 2}};
    spa_hook_list_init(&card.hooks);
    // The order follows spa_device_methods: version, add_listener, sync, enum_params, set_param.
    static const spa_device_methods methods = {SPA_VERSION_DEVICE_METHODS, &Card::addListener, &Card::sync,
                                               &Card::enumParams, &Card::setParam};
    card.device.iface = SPA_INTERFACE_INIT(SPA_TYPE_INTERFACE_Device, SPA_VERSION_DEVICE, &methods, &card);

    card.loop = pw_main_loop_new(nullptr);
    pw_loop* loop = pw_main_loop_get_loop(card.loop);
    pw_context* context = pw_context_new(loop, nullptr, 0);
    card.core = context ? pw_context_connect(context, nullptr, 0) : nullptr;
    if (!card.core) {
        std::fprintf(stderr, "route device: no PipeWire daemon\n");
        return 1;
    }
    static const pw_core_events coreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = &Card::onCoreError;
        return e;
    }();
    pw_core_add_listener(card.core, &card.coreListener, &coreEvents, &card);

    spa_dict_item items[] = {
        SPA_DICT_ITEM_INIT(PW_KEY_DEVICE_NAME, "kvor_test_card"),
        SPA_DICT_ITEM_INIT(PW_KEY_DEVICE_DESCRIPTION, card.description.c_str()),
        SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_CLASS, "Audio/Device"),
    };
    spa_dict props = SPA_DICT_INIT_ARRAY(items);
    card.exported =
        static_cast<pw_proxy*>(pw_core_export(card.core, SPA_TYPE_INTERFACE_Device, &props, &card.device, 0));
    if (!card.exported) {
        std::fprintf(stderr, "route device: cannot export the device\n");
        return 1;
    }
    static const pw_proxy_events exportedEvents = [] {
        pw_proxy_events e{};
        e.version = PW_VERSION_PROXY_EVENTS;
        e.bound = &Card::onDeviceBound;
        return e;
    }();
    pw_proxy_add_listener(card.exported, &card.exportedListener, &exportedEvents, &card);
    // SPA_IO_HUP and SPA_IO_ERR are watched too, so onInput also runs when input closes or fails
    // and then quits the loop.
    pw_loop_add_io(loop, STDIN_FILENO, SPA_IO_IN | SPA_IO_HUP | SPA_IO_ERR, false, &Card::onInput, &card);

    // Runs until onInput or onCoreError quits the loop.
    pw_main_loop_run(card.loop);

    // Destroying both proxies removes the sink and the device from the daemon before the
    // connection closes.
    if (card.sink)
        pw_proxy_destroy(card.sink);
    pw_proxy_destroy(card.exported);
    pw_core_disconnect(card.core);
    pw_context_destroy(context);
    pw_main_loop_destroy(card.loop);
    pw_deinit();
    return 0;
}
