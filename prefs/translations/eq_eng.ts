<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>EqDialog</name>
    <message>
        <source>KVOR Sound</source>
        <translation>KVOR Sound</translation>
    </message>
    <message>
        <source>   KVOR Sound</source>
        <translation>   KVOR Sound</translation>
    </message>
    <message>
        <source>Equalizer enabled</source>
        <translation>Equalizer enabled</translation>
    </message>
    <message>
        <source>Reset </source>
        <translation>Reset </translation>
    </message>
    <message>
        <source>+12 dB</source>
        <translation>+12 dB</translation>
    </message>
    <message>
        <source>+0 dB</source>
        <translation>+0 dB</translation>
    </message>
    <message>
        <source>-12 dB</source>
        <translation>-12 dB</translation>
    </message>
    <message>
        <source>Amplify</source>
        <translation>Amplify</translation>
    </message>
    <message>
        <source>70</source>
        <translation>70</translation>
    </message>
    <message>
        <source>180</source>
        <translation>180</translation>
    </message>
    <message>
        <source>320</source>
        <translation>320</translation>
    </message>
    <message>
        <source>600</source>
        <translation>600</translation>
    </message>
    <message>
        <source>1K</source>
        <translation>1K</translation>
    </message>
    <message>
        <source>3K</source>
        <translation>3K</translation>
    </message>
    <message>
        <source>6K</source>
        <translation>6K</translation>
    </message>
    <message>
        <source>12K</source>
        <translation>12K</translation>
    </message>
    <message>
        <source>14K</source>
        <translation>14K</translation>
    </message>
    <message>
        <source>16K</source>
        <translation>16K</translation>
    </message>
    <message>
        <source>Settings </source>
        <translation>Settings </translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Open site</source>
        <translation>Open site</translation>
    </message>
</context>
<context>
    <name>Eq</name>
    <message>
        <source>Profile database</source>
        <translation>Profile database</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>%1 is in use by another program. The profiles appear once it is free.</source>
        <translation>%1 is in use by another program. The profiles appear once it is free.</translation>
    </message>
    <message>
        <source>Equalizer enabled</source>
        <translation>Equalizer enabled</translation>
    </message>
    <message>
        <source>Equalizer disabled</source>
        <translation>Equalizer disabled</translation>
    </message>
    <message>
        <source>Add profile</source>
        <translation>Add profile</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Standard profile</source>
        <translation>Standard profile</translation>
    </message>
    <message>
        <source>Profile for application</source>
        <translation>Profile for application</translation>
    </message>
    <message>
        <source>Profile for device</source>
        <translation>Profile for device</translation>
    </message>
    <message>
        <source>Ignore add operation</source>
        <translation>Ignore add operation</translation>
    </message>
    <message>
        <source>Ignore edit operation</source>
        <translation>Ignore edit operation</translation>
    </message>
    <message>
        <source>Profile name exists!</source>
        <translation>Profile name exists!</translation>
    </message>
    <message>
        <source>Profile for this device exists!</source>
        <translation>Profile for this device exists!</translation>
    </message>
    <message>
        <source>Confirm action!</source>
        <translation>Confirm action!</translation>
    </message>
    <message>
        <source>Reset profile?</source>
        <translation>Reset profile?</translation>
    </message>
    <message>
        <source>Set file for export</source>
        <translation>Set file for export</translation>
    </message>
    <message>
        <source>Select files for import</source>
        <translation>Select files for import</translation>
    </message>
    <message>
        <source>eqp (*.eqp)</source>
        <translation>eqp (*.eqp)</translation>
    </message>
    <message>
        <source>Files not imported</source>
        <translation>Files not imported</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>too large</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>not a profile file</source>
        <translation>not a profile file</translation>
    </message>
    <message>
        <source>%1 is being changed by another program. Changes can be made once it is free.</source>
        <translation>%1 is being changed by another program. Changes can be made once it is free.</translation>
    </message>
    <message>
        <source>%1 is damaged (%2). It is left as it is. Go on without saving changes?</source>
        <translation>%1 is damaged (%2). It is left as it is. Go on without saving changes?</translation>
    </message>
    <message>
        <source>%1 is read-only. The profiles are shown, but changes cannot be saved.</source>
        <translation>%1 is read-only. The profiles are shown, but changes cannot be saved.</translation>
    </message>
    <message>
        <source>The folder of %1 is read-only. The profiles are shown, but changes cannot be saved.</source>
        <translation>The folder of %1 is read-only. The profiles are shown, but changes cannot be saved.</translation>
    </message>
    <message>
        <source>KVOR Sound is already running but does not answer. End it, then start the program again.</source>
        <translation>KVOR Sound is already running but does not answer. End it, then start the program again.</translation>
    </message>
    <message>
        <source>KVOR Sound cannot make sure that only one copy of it runs: %1</source>
        <translation>KVOR Sound cannot make sure that only one copy of it runs: %1</translation>
    </message>
    <message>
        <source>Profile not exported</source>
        <translation>Profile not exported</translation>
    </message>
    <message>
        <source>Its name, application or levels hold a line break.</source>
        <translation>Its name, application or levels hold a line break.</translation>
    </message>
    <message>
        <source>Its name, application or levels hold a control character.</source>
        <translation>Its name, application or levels hold a control character.</translation>
    </message>
    <message>
        <source>Its name starts with a byte-order mark (U+FEFF).</source>
        <translation>Its name starts with a byte-order mark (U+FEFF).</translation>
    </message>
    <message>
        <source>It is larger than a profile file may be (64 KiB).</source>
        <translation>It is larger than a profile file may be (64 KiB).</translation>
    </message>
    <message>
        <source>cannot be stored</source>
        <translation>cannot be stored</translation>
    </message>
    <message>
        <source>no profile name</source>
        <translation>no profile name</translation>
    </message>
    <message>
        <source>its levels are not eleven numbers from 0 to 24</source>
        <translation>its levels are not eleven numbers from 0 to 24</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete profile &quot;%1&quot;?</source>
        <translation>Delete profile &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>Profiles (*.eqp)</source>
        <translation>Profiles (*.eqp)</translation>
    </message>
    <message>
        <source>Equalizer presets (*.txt *.cfg)</source>
        <translation>Equalizer presets (*.txt *.cfg)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Equalizer preset (*.txt)</source>
        <translation>Equalizer preset (*.txt)</translation>
    </message>
    <message>
        <source>Presets imported</source>
        <translation>Presets imported</translation>
    </message>
    <message>
        <source>Some files not imported</source>
        <translation>Some files not imported</translation>
    </message>
    <message>
        <source>too many filters</source>
        <translation>too many filters</translation>
    </message>
    <message>
        <source>nothing in it the sliders can follow</source>
        <translation>nothing in it the sliders can follow</translation>
    </message>
    <message>
        <source>%1: fitted within %2 dB from 20 Hz to 10 kHz</source>
        <translation>%1: fitted within %2 dB from 20 Hz to 10 kHz</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>left out: %1</source>
        <translation>left out: %1</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Software version:</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Autostart:</source>
        <translation>Autostart:</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>The sound component is not installed.</source>
        <translation>The sound component is not installed.</translation>
    </message>
    <message>
        <source>A playback device has lost the sound component.</source>
        <translation>A playback device has lost the sound component.</translation>
    </message>
    <message>
        <source>Install...</source>
        <translation>Install...</translation>
    </message>
    <message>
        <source>Repair...</source>
        <translation>Repair...</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <source>Create profile</source>
        <translation>Create profile</translation>
    </message>
    <message>
        <source>Profile name</source>
        <translation>Profile name</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter profile name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter profile name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>Edit profile</source>
        <translation>Edit profile</translation>
    </message>
    <message>
        <source>Select software</source>
        <translation>Select software</translation>
    </message>
    <message>
        <source>(not connected)</source>
        <translation>(not connected)</translation>
    </message>
    <message>
        <source>exe (*.exe)</source>
        <translation>exe (*.exe)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Program file</source>
        <translation>Program file</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to &quot;%2&quot;. The profile applies to &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; is a link to &quot;%2&quot;. The profile applies to &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>ActionDialog</name>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>Action</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
