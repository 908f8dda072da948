-- The engine tests' WirePlumber: no hardware monitors, so no real device ever enters the test graph.
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
