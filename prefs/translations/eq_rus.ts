<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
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
        <translation>Эквалайзер вкл.</translation>
    </message>
    <message>
        <source>Reset </source>
        <translation>Сброс </translation>
    </message>
    <message>
        <source>+12 dB</source>
        <translation>+12 дБ</translation>
    </message>
    <message>
        <source>+0 dB</source>
        <translation>+0 дБ</translation>
    </message>
    <message>
        <source>-12 dB</source>
        <translation>-12 дБ</translation>
    </message>
    <message>
        <source>Amplify</source>
        <translation>Усиление</translation>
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
        <translation>Настройки </translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Open site</source>
        <translation>Открыть сайт</translation>
    </message>
</context>
<context>
    <name>Eq</name>
    <message>
        <source>Profile database</source>
        <translation>База профилей</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>Файл %1 нельзя открыть: %2</translation>
    </message>
    <message>
        <source>%1 is in use by another program. The profiles appear once it is free.</source>
        <translation>Файл %1 занят другой программой. Профили появятся, как только он освободится.</translation>
    </message>
    <message>
        <source>Equalizer enabled</source>
        <translation>Эквалайзер вкл.</translation>
    </message>
    <message>
        <source>Equalizer disabled</source>
        <translation>Эквалайзер выкл.</translation>
    </message>
    <message>
        <source>Add profile</source>
        <translation>Добавить профиль</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Развернуть</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>Standard profile</source>
        <translation>Стандартный профиль</translation>
    </message>
    <message>
        <source>Profile for application</source>
        <translation>Профиль для приложения</translation>
    </message>
    <message>
        <source>Profile for device</source>
        <translation>Профиль для устройства</translation>
    </message>
    <message>
        <source>Ignore add operation</source>
        <translation>Профиль не добавлен</translation>
    </message>
    <message>
        <source>Ignore edit operation</source>
        <translation>Профиль не изменён</translation>
    </message>
    <message>
        <source>Profile name exists!</source>
        <translation>Профиль с таким именем уже есть!</translation>
    </message>
    <message>
        <source>Profile for this device exists!</source>
        <translation>Профиль для этого устройства уже есть!</translation>
    </message>
    <message>
        <source>Confirm action!</source>
        <translation>Подтвердите действие</translation>
    </message>
    <message>
        <source>Reset profile?</source>
        <translation>Сбросить профиль?</translation>
    </message>
    <message>
        <source>Set file for export</source>
        <translation>Экспорт профиля в файл</translation>
    </message>
    <message>
        <source>Select files for import</source>
        <translation>Выберите файлы для импорта</translation>
    </message>
    <message>
        <source>eqp (*.eqp)</source>
        <translation>Профили eqp (*.eqp)</translation>
    </message>
    <message>
        <source>Files not imported</source>
        <translation>Файлы не импортированы</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>слишком большой</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>не читается</translation>
    </message>
    <message>
        <source>not a profile file</source>
        <translation>не файл профиля</translation>
    </message>
    <message>
        <source>%1 is being changed by another program. Changes can be made once it is free.</source>
        <translation>Файл %1 изменяет другая программа. Изменения можно будет вносить, как только он освободится.</translation>
    </message>
    <message>
        <source>%1 is damaged (%2). It is left as it is. Go on without saving changes?</source>
        <translation>Файл %1 повреждён (%2). Он останется как есть. Продолжить без сохранения изменений?</translation>
    </message>
    <message>
        <source>%1 is read-only. The profiles are shown, but changes cannot be saved.</source>
        <translation>Файл %1 доступен только для чтения. Профили показаны, но изменения сохранить нельзя.</translation>
    </message>
    <message>
        <source>The folder of %1 is read-only. The profiles are shown, but changes cannot be saved.</source>
        <translation>Папка файла %1 доступна только для чтения. Профили показаны, но изменения сохранить нельзя.</translation>
    </message>
    <message>
        <source>KVOR Sound is already running but does not answer. End it, then start the program again.</source>
        <translation>KVOR Sound уже запущен, но не отвечает. Завершите его и запустите программу снова.</translation>
    </message>
    <message>
        <source>KVOR Sound cannot make sure that only one copy of it runs: %1</source>
        <translation>KVOR Sound не может убедиться, что запущена только одна его копия: %1</translation>
    </message>
    <message>
        <source>Profile not exported</source>
        <translation>Профиль не экспортирован</translation>
    </message>
    <message>
        <source>Its name, application or levels hold a line break.</source>
        <translation>В имени, приложении или уровнях профиля есть перевод строки.</translation>
    </message>
    <message>
        <source>Its name, application or levels hold a control character.</source>
        <translation>В имени, приложении или уровнях профиля есть управляющий символ.</translation>
    </message>
    <message>
        <source>Its name starts with a byte-order mark (U+FEFF).</source>
        <translation>Имя профиля начинается с метки порядка байтов (U+FEFF).</translation>
    </message>
    <message>
        <source>It is larger than a profile file may be (64 KiB).</source>
        <translation>Профиль больше, чем может быть файл профиля (64 КиБ).</translation>
    </message>
    <message>
        <source>cannot be stored</source>
        <translation>не удалось сохранить</translation>
    </message>
    <message>
        <source>no profile name</source>
        <translation>нет имени профиля</translation>
    </message>
    <message>
        <source>its levels are not eleven numbers from 0 to 24</source>
        <translation>уровни — не одиннадцать чисел от 0 до 24</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete profile &quot;%1&quot;?</source>
        <translation>Удалить профиль «%1»?</translation>
    </message>
    <message>
        <source>Profiles (*.eqp)</source>
        <translation>Профили (*.eqp)</translation>
    </message>
    <message>
        <source>Equalizer presets (*.txt *.cfg)</source>
        <translation>Пресеты эквалайзера (*.txt *.cfg)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Equalizer preset (*.txt)</source>
        <translation>Пресет эквалайзера (*.txt)</translation>
    </message>
    <message>
        <source>Presets imported</source>
        <translation>Пресеты импортированы</translation>
    </message>
    <message>
        <source>Some files not imported</source>
        <translation>Не все файлы импортированы</translation>
    </message>
    <message>
        <source>too many filters</source>
        <translation>слишком много фильтров</translation>
    </message>
    <message>
        <source>nothing in it the sliders can follow</source>
        <translation>в нём нет ничего, что могут повторить ползунки</translation>
    </message>
    <message>
        <source>%1: fitted within %2 dB from 20 Hz to 10 kHz</source>
        <translation>%1: подобран с точностью до %2 дБ от 20 Гц до 10 кГц</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>строка %1</translation>
    </message>
    <message>
        <source>left out: %1</source>
        <translation>пропущено: %1</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Software version:</source>
        <translation>Версия программы:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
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
        <translation>Автозапуск:</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Выключен</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Enabled</source>
        <translation>Включён</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Выключен</translation>
    </message>
    <message>
        <source>The sound component is not installed.</source>
        <translation>Звуковой компонент не установлен.</translation>
    </message>
    <message>
        <source>A playback device has lost the sound component.</source>
        <translation>Звуковой компонент пропал с устройства вывода.</translation>
    </message>
    <message>
        <source>Install...</source>
        <translation>Установить...</translation>
    </message>
    <message>
        <source>Repair...</source>
        <translation>Исправить...</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <source>Create profile</source>
        <translation>Создание профиля</translation>
    </message>
    <message>
        <source>Profile name</source>
        <translation>Имя профиля</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Приложение</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Устройство</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter profile name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Введите имя профиля&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>Edit profile</source>
        <translation>Изменение профиля</translation>
    </message>
    <message>
        <source>Select software</source>
        <translation>Выберите приложение</translation>
    </message>
    <message>
        <source>(not connected)</source>
        <translation>(не подключено)</translation>
    </message>
    <message>
        <source>exe (*.exe)</source>
        <translation>Программы (*.exe)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Program file</source>
        <translation>Файл программы</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to &quot;%2&quot;. The profile applies to &quot;%2&quot;.</source>
        <translation>«%1» — ссылка на «%2». Профиль будет применяться к «%2».</translation>
    </message>
</context>
<context>
    <name>ActionDialog</name>
    <message>
        <source>Action</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
</context>
<context>
    <name>Action</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
