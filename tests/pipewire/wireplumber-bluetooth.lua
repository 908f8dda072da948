-- The engine tests' WirePlumber: no Bluetooth devices.
bluez_monitor.enabled = false
