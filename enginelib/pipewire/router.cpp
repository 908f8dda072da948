#include "router.h"

#include "main_sink.h"
#include "stream_filter.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int kLinkAttempts = 3;

bool isOutputDevice(const GraphNode& node)
{
    return node.mediaClass == "Audio/Sink" || node.mediaClass == "Audio/Duplex";
}

} // namespace

struct Router::Link {
    Router* router = nullptr;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    bool dead = false;
    bool failed = false;

    static void onRemoved(void* data)
    {
        auto* self = static_cast<Link*>(data);
        self->dead = true;
        self->router->schedule();
    }
    static void onError(void* data, int, int, const char*)
    {
        auto* self = static_cast<Link*>(data);
        self->dead = self->failed = true;
        self->router->schedule();
    }
};

Router::Router(pw_core* core, EngineState& state, PreviousOutput& previous)
    : core_(core), state_(state), previous_(previous),
      loop_(pw_context_get_main_loop(pw_core_get_context(core)))
{
    event_ = pw_loop_add_event(loop_, &Router::onSchedule, this);
    graph_ = std::make_unique<Graph>(core_, [this] { schedule(); });
}

Router::~Router()
{
    filters_.clear();
    sink_.reset();
    dropLinks(false);
    graph_.reset();
    if (event_)
        pw_loop_destroy_source(loop_, event_);
}

void Router::giveBack()
{
    if (leaving_ || stopped_)
        return;
    leaving_ = true;
    if (claimed_ && graph_->hasDefaults()) {
        // A pick of another output that came in since we last looked is the choice to give back.
        if (const auto pick = newPick(); pick && *pick)
            previous_.configured = *pick;
        // Written in any case: our own last write may still be on its way. Without a choice of the
        // user's, the output we play on is named for the moment: the session manager then makes it the
        // default and moves the streams there while our sink still plays them (no gap); the choice is
        // taken back once the sink is gone (forgetStandInChoice()).
        const bool standIn = !previous_.configured && graph_->findNode(previous_.playback) != SPA_ID_INVALID;
        graph_->setConfiguredSink(standIn ? std::make_optional(previous_.playback) : previous_.configured);
        standInChoice_ = standIn;
    }
    claimed_ = false;
    schedule();
}

bool Router::streamsMoved()
{
    // A filter's fade out ends in the real-time thread, which tells no one: look again.
    if (leaving_ && !stopped_ && graph_->ready())
        dropStaleFilters();
    return filters_.empty();
}

void Router::forgetStandInChoice()
{
    if (standInChoice_ && graph_->hasDefaults())
        graph_->setConfiguredSink(std::nullopt);
    standInChoice_ = false;
}

void Router::fadeOut()
{
    for (const auto& [stream, filter] : filters_)
        filter->fadeOut();
}

bool Router::fadedOut() const
{
    return std::all_of(filters_.begin(), filters_.end(),
                       [](const auto& entry) { return entry.second->fadedOut(); });
}

void Router::shutdown()
{
    giveBack();
    stopped_ = true;
    filters_.clear();
    dropLinks(false);
    sink_.reset();
}

void Router::schedule()
{
    if (event_)
        pw_loop_signal_event(loop_, event_);
}

void Router::onSchedule(void* data, uint64_t)
{
    static_cast<Router*>(data)->reconcile();
}

void Router::reconcile()
{
    dropLinks(true);
    if (stopped_ || !graph_->ready())
        return;
    if (leaving_) {
        dropStaleFilters(); // each moves on as the session manager moves its stream
        return;
    }
    if (!sink_) {
        // Once the session manager has said which output is in use: the one to play on.
        if (graph_->hasDefaults() && !graph_->defaultSink().empty())
            createSink();
        return;
    }
    const uint32_t device = sink_->deviceNode();
    if (device == SPA_ID_INVALID || !graph_->node(device))
        return;
    ownClient_ = graph_->node(device)->clientId;
    // The session manager configures the sink's ports as it takes the sink in; made the default before
    // that, the sink would be a default it cannot yet move streams to.
    if (graph_->monitorPorts(device).size() < sink_->channels().size())
        return;
    claimDefault();
    const uint32_t output = playbackDevice();
    dropStaleFilters();

    std::set<uint32_t> streams;
    for (const auto& [id, link] : graph_->links()) {
        const GraphNode* stream = graph_->node(link.inNode == device ? link.outNode : SPA_ID_INVALID);
        if (stream && !ours(link.outNode))
            streams.insert(link.outNode);
    }
    // Our links into the output: those of the filters, and the direct ones of streams whose filter does
    // not play (yet); any other link of ours into an output goes once these are there.
    Ports wanted;
    for (uint32_t stream : streams)
        if (!refused_.count(graph_->node(stream)->serial))
            ensureFilter(stream);
    for (const auto& [stream, filter] : filters_)
        wire(stream, *filter, device, output, wanted);
    for (uint32_t stream : streams) {
        const auto filter = filters_.find(stream);
        if (filter == filters_.end() || !filter->second->playing())
            connect(stream, graph_->outputPorts(stream), output, false, wanted);
    }
    dropLinksIntoOutputs(wanted);
}

void Router::createSink()
{
    // Play on the output that was in use; across a reconnection, on the one we played on before.
    std::string target = previous_.playback;
    const std::string& inUse = graph_->defaultSink();
    inUseAtStart_ = inUse != MainSink::kNodeName ? inUse : std::string();
    if (target.empty() || graph_->findNode(target) == SPA_ID_INVALID) {
        if (!inUseAtStart_.empty())
            target = inUseAtStart_;
        else if (previous_.configured)
            target = *previous_.configured;
    }
    previous_.playback = target;
    std::vector<std::string> channels;
    for (const auto& [channel, port] : graph_->inputPorts(graph_->findNode(target)))
        channels.push_back(channel);
    sink_ = std::make_unique<MainSink>(core_, MainSink::layoutFor(channels), [this] { schedule(); });
}

void Router::claimDefault()
{
    if (!graph_->hasDefaults()) {
        claimed_ = false; // the session manager went away; claim again when it is back
        return;
    }
    const auto& configured = graph_->configuredSink();
    const bool isOurs = configured && *configured == MainSink::kNodeName;
    if (!claimed_) {
        if (!previous_.known) {
            // Our own name configured: left by an engine that could not give the default back (it was
            // killed). The output the session manager chose instead is the one to give back.
            if (isOurs)
                previous_.configured =
                    inUseAtStart_.empty() ? std::nullopt : std::make_optional(inUseAtStart_);
            else
                previous_.configured = configured;
            previous_.known = true;
        }
        claimed_ = true;
        seenChanges_ = graph_->configuredSinkChanges();
        if (!isOurs) {
            playOn(configured);
            takeDefault();
        }
        return;
    }
    // Someone picked another output (or the session manager restored its saved choice late): that is
    // the choice to give back on stop; play on it if it is there, and stay the default. The pick counts
    // even when our own write, sent before it but answered after it, has named our sink again since.
    const auto pick = newPick();
    if (!pick)
        return;
    if (*pick)
        previous_.configured = *pick;
    playOn(*pick);
    if (!isOurs)
        takeDefault();
}

std::optional<std::optional<std::string>> Router::newPick()
{
    std::optional<std::optional<std::string>> pick;
    for (const auto& value : graph_->configuredSinkSince(seenChanges_))
        if (!value || *value != MainSink::kNodeName)
            pick = value;
    seenChanges_ = graph_->configuredSinkChanges();
    return pick;
}

void Router::playOn(const std::optional<std::string>& output)
{
    const GraphNode* picked = output ? graph_->node(graph_->findNode(*output)) : nullptr;
    if (!picked || !isOutputDevice(*picked) || ours(graph_->findNode(*output)))
        return;
    previous_.playback = *output;
}

void Router::takeDefault()
{
    graph_->setConfiguredSink(std::string(MainSink::kNodeName));
}

uint32_t Router::playbackDevice() const
{
    const uint32_t chosen = graph_->findNode(previous_.playback);
    if (chosen != SPA_ID_INVALID && !ours(chosen))
        return chosen;
    uint32_t best = SPA_ID_INVALID;
    for (const auto& [id, node] : graph_->nodes())
        if (isOutputDevice(node) && !ours(id) &&
            (best == SPA_ID_INVALID || node.priority > graph_->node(best)->priority))
            best = id;
    return best;
}

bool Router::connect(uint32_t from, const std::map<std::string, uint32_t>& sources, uint32_t to, bool passive,
                     Ports& wanted)
{
    const auto targets = graph_->inputPorts(to);
    if (to == SPA_ID_INVALID || sources.empty() || targets.empty())
        return false;
    // Channel to channel; a node that has none of the other's channels gets them in turn.
    const bool byName = std::any_of(targets.begin(), targets.end(),
                                    [&](const auto& target) { return sources.count(target.first) > 0; });
    bool active = true;
    std::size_t next = 0;
    for (const auto& [channel, port] : targets) {
        auto source = sources.find(channel);
        if (!byName)
            source = std::next(sources.begin(), static_cast<std::ptrdiff_t>(next++ % sources.size()));
        if (source == sources.end())
            continue;
        wanted.emplace(source->second, port);
        const uint32_t id = graph_->linkBetween(source->second, port);
        if (id == SPA_ID_INVALID) {
            link(from, source->second, to, port, passive);
            active = false;
        } else if (!graph_->links().at(id).active) {
            active = false;
        }
    }
    return active;
}

void Router::dropLinksIntoOutputs(const Ports& wanted)
{
    std::vector<std::pair<uint32_t, uint32_t>> stale;
    for (const auto& [ports, made] : links_) {
        const auto input = graph_->ports().find(ports.second);
        const GraphNode* target =
            input == graph_->ports().end() ? nullptr : graph_->node(input->second.nodeId);
        const bool intoOutput = !target || (isOutputDevice(*target) && !ours(input->second.nodeId));
        if (intoOutput && !wanted.count(ports))
            stale.push_back(ports);
    }
    for (const auto& ports : stale)
        unlink(ports);
}

void Router::dropStaleFilters()
{
    for (auto it = filters_.begin(); it != filters_.end();) {
        const StreamFilter& filter = *it->second;
        // Node ids are reused: the serial tells whether the node is still the stream we filter.
        const GraphNode* stream = graph_->node(it->first);
        const bool gone = !stream || stream->serial != filter.streamSerial();
        if (filter.failed())
            refused_.insert(filter.streamSerial());
        // A stream that now plays elsewhere as well: its filter fades out before it goes.
        const bool moved = !gone && movedAway(it->first);
        if (moved)
            it->second->fadeOut();
        // A stream back before its filter's fade had ended (an output picked for a moment: the session
        // manager moves the stream there and back) gets a new filter; the faded one would keep it silent.
        const bool back = !gone && !moved && !leaving_ && filter.fadingOut();
        if (gone || filter.failed() || (moved && it->second->fadedOut()) || back)
            it = filters_.erase(it);
        else
            ++it;
    }
    std::set<uint32_t> present;
    for (const auto& [id, node] : graph_->nodes())
        present.insert(node.serial);
    for (auto it = refused_.begin(); it != refused_.end();)
        it = present.count(*it) ? std::next(it) : refused_.erase(it);
    for (auto it = unlinked_.begin(); it != unlinked_.end();)
        it = graph_->linkBetween(it->first, it->second) != SPA_ID_INVALID ? std::next(it)
                                                                          : unlinked_.erase(it);
    for (auto it = linkFailures_.begin(); it != linkFailures_.end();) {
        const bool portsThere =
            graph_->ports().count(it->first.first) && graph_->ports().count(it->first.second);
        it = portsThere ? std::next(it) : linkFailures_.erase(it);
    }
}

void Router::ensureFilter(uint32_t stream)
{
    const auto found = filters_.find(stream);
    if (!graph_->executableSettled(stream))
        return; // its client's properties are on their way
    const std::string executable = graph_->executableOf(stream);
    if (found != filters_.end()) {
        found->second->setExecutable(executable);
        return;
    }
    filters_.emplace(stream,
                     std::make_unique<StreamFilter>(core_, state_, sink_->channels(), sink_->volume(), stream,
                                                    graph_->node(stream)->serial, executable,
                                                    graph_->node(stream)->latency, [this] { schedule(); }));
}

void Router::wire(uint32_t stream, StreamFilter& filter, uint32_t sink, uint32_t output, Ports& wanted)
{
    const uint32_t node = filter.node();
    if (node == SPA_ID_INVALID || !graph_->node(node) || !graph_->node(stream))
        return;
    const auto outputs = graph_->outputPorts(node);
    const std::size_t channels = sink_->channels().size();
    if (graph_->inputPorts(node).size() != channels || outputs.size() != channels)
        return; // not all ports are visible yet

    // The stream into the filter, the filter into the output (passive: the output idles once nothing
    // plays into the filter) and into the sink (whose monitor then carries what is heard).
    bool linked = connect(stream, graph_->outputPorts(stream), node, false, wanted);
    linked = connect(node, outputs, output, true, wanted) && linked;
    linked = connect(node, outputs, sink, false, wanted) && linked;
    if (!linked)
        return;
    // All carry sound: the filter is heard instead of the direct link, and the session manager's link
    // into the sink goes.
    filter.play();
    for (const auto& [id, direct] : graph_->links())
        if (direct.outNode == stream && direct.inNode == sink)
            graph_->destroy(id);
}

bool Router::movedAway(uint32_t stream) const
{
    // Once the new link plays: its filter fading out before would leave a silent cycle.
    for (const auto& [id, link] : graph_->links()) {
        // Our own links do not count, nor those we removed that the daemon still reports.
        const auto ports = std::make_pair(link.outPort, link.inPort);
        if (link.outNode != stream || ours(link.inNode) || !link.active || links_.count(ports) ||
            unlinked_.count(ports))
            continue;
        const GraphNode* target = graph_->node(link.inNode);
        if (target && isOutputDevice(*target))
            return true;
    }
    return false;
}

bool Router::ours(uint32_t node) const
{
    if (node == SPA_ID_INVALID)
        return false;
    if (const GraphNode* found = graph_->node(node);
        found && ownClient_ != SPA_ID_INVALID && found->clientId == ownClient_)
        return true; // also a filter of ours on its way out
    if (sink_ && node == sink_->deviceNode())
        return true;
    for (const auto& [stream, filter] : filters_)
        if (filter->node() == node)
            return true;
    return false;
}

void Router::link(uint32_t outNode, uint32_t outPort, uint32_t inNode, uint32_t inPort, bool passive)
{
    static const pw_proxy_events events = [] {
        pw_proxy_events e{};
        e.version = PW_VERSION_PROXY_EVENTS;
        e.removed = &Link::onRemoved;
        e.error = &Link::onError;
        return e;
    }();
    const auto key = std::make_pair(outPort, inPort);
    const auto failures = linkFailures_.find(key);
    if (links_.count(key) || (failures != linkFailures_.end() && failures->second >= kLinkAttempts))
        return;
    pw_properties* props = pw_properties_new(PW_KEY_OBJECT_LINGER, "false", PW_KEY_LINK_PASSIVE,
                                             passive ? "true" : "false", nullptr);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", outNode);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", outPort);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", inNode);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", inPort);
    auto* proxy = static_cast<pw_proxy*>(pw_core_create_object(core_, "link-factory", PW_TYPE_INTERFACE_Link,
                                                               PW_VERSION_LINK, &props->dict, 0));
    pw_properties_free(props);
    if (!proxy) {
        ++linkFailures_[key];
        return;
    }
    auto* made = new Link;
    made->router = this;
    made->proxy = proxy;
    pw_proxy_add_listener(proxy, &made->listener, &events, made);
    links_[key] = made;
}

void Router::unlink(const std::pair<uint32_t, uint32_t>& ports)
{
    const auto found = links_.find(ports);
    if (found == links_.end())
        return;
    Link* made = found->second;
    if (made->failed)
        ++linkFailures_[ports];
    unlinked_.insert(ports);
    // Made without object.linger: the link goes with its proxy.
    spa_hook_remove(&made->listener);
    pw_proxy_destroy(made->proxy);
    delete made;
    links_.erase(found);
}

void Router::dropLinks(bool onlyDead)
{
    std::vector<std::pair<uint32_t, uint32_t>> dropped;
    for (const auto& [ports, made] : links_)
        if (!onlyDead || made->dead)
            dropped.push_back(ports);
    for (const auto& ports : dropped)
        unlink(ports);
}
