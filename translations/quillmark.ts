<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>CalendarTableView</name>
    <message>
        <source>Entry Calendar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMActivityIndicator</name>
    <message>
        <source>In progress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMCore</name>
    <message>
        <source>Media Limit Reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To keep your journal running fast and smooth, we support up to %d photos, videos, audios or pdf attachments in each journal entry. If you’d like to add more media, simply create another journal entry. (Otherwise, you can remove one of the existing photo, video, or audio attachments to free up space.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ENTRIES</source>
        <comment>Book back cover: caption of the entry count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DAYS</source>
        <comment>Book back cover: caption of the day count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PHOTOS</source>
        <comment>Book back cover: caption of the photo count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WORDS</source>
        <comment>Book back cover: caption of the word count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CITIES</source>
        <comment>Book back cover: caption of the city count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JOURNAL</source>
        <comment>Book back cover: caption of a count of one journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JOURNALS</source>
        <comment>Book back cover: caption of the journal count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1$@ - %2$@</source>
        <comment>Date range</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume %d</source>
        <comment>Book title-page volume number when in a book series, something like &apos;Volume 2`&apos; </comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <comment>Multiple Journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error writing log archive</source>
        <comment>Error message when creating a log archive fails.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUILLMARK SUPPORT REQUEST

Describe the issue you&apos;re experiencing:



</source>
        <comment>Body text of diagnostics email.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H++ Styling</source>
        <comment>Undo/Redo when adding H++ styling (increment header level), Final Result Example: `Undo H++ Styling`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Header</source>
        <comment>Undo/Redo when removing header level 1 styling, Final Result Example: `Undo Toggle Header`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>Undo/Redo bold styling, Final Result Example: `Undo Bold`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>Undo/Redo italic styling, Final Result Example: `Undo Italic`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inline Code</source>
        <comment>Undo/Redo inline code styling, Final Result Example: `Undo Inline Code`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found</source>
        <comment>A message indicating that a file queued for upload could not be found</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Cancelled Upload</source>
        <comment>A message indicating that a file queued for upload was cancelled by the system</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to generate a key</source>
        <comment>An error message shown when the app is unable to generate an encryption key</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be read</source>
        <comment>An error message shown when the app cannot read a file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another encryption key already exists</source>
        <comment>An error message shown when the user attempts to import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error importing this key</source>
        <comment>An error message shown when importing an encryption key fails</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Error reading name)</source>
        <comment>A display name for a journal used when we were unable to decrypt the journal name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entry</source>
        <comment>Title of handoff activity for viewing an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Entry</source>
        <comment>Title of handoff activity for editing an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entry Info</source>
        <comment>Title of handoff activity for viewing an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entry</source>
        <comment>Describes the user action of viewing a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Entry</source>
        <comment>Describes the user action of editing a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONE YEAR AGO</source>
        <comment>Label in Today Extension for an entry from last year</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TODAY</source>
        <comment>Label in Today Extension for an entry from this year</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%li YEARS AGO</source>
        <comment>Label in Today Extension for an entry from n years ago</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ words</source>
        <comment>label for word count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONE MONTH AGO</source>
        <comment>Label in Today Extension for an entry from one month ago.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RANDOM PHOTO</source>
        <comment>Label in Today Extension for a random entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported Trash</source>
        <comment>Name for the Trash Journal&apos;s Export</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <comment>Label that is shown next to the entry&apos;s date.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather</source>
        <comment>Label that is shown next to the entry&apos;s weather.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <comment>Label that is shown next to the location that a user added to the entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <comment>Label that is shown next to the name of the entry&apos;s author.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This Year</source>
        <comment>Section header for entries for the current year</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Year Ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Year From Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Years Ago</source>
        <comment>Used like &apos;Three Years Ago&apos;, with a spelled out, capitalized number inserted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Years From Now</source>
        <comment>Used like &apos;Three Years From Now (2023)&apos;, with a spelled out, capitalized number inserted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to make archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error code: %i</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Date</source>
        <comment>No date label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@, %@</source>
        <comment>First placeholder is time, second placeholder is date. So it will look like &apos;8:04 PM MST, Tues, Jan 27, 2919&apos;. Adjust the comma to an appropriate separator for the target language</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@: %@</source>
        <comment>First placeholder is photo type, second placeholder is time and date. So it will look like &apos;GIF: 8:04 PM MST, Tues, Jan 27, 2919&apos;. Adjust the colon to an appropriate separator for the target language</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just Now</source>
        <comment>Label for entry time saying edit happened just now</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%ld Tags</source>
        <comment>The number of tags</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N</source>
        <comment>An abbreviation for &apos;North&apos;, used in GPS coordinates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S</source>
        <comment>An abbreviation for &apos;South&apos;, used in GPS coordinates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E</source>
        <comment>An abbreviation for &apos;East&apos;, used in GPS coordinates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>W</source>
        <comment>An abbreviation for &apos;West&apos;, used in GPS coordinates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%0.2f°%@, %0.2f°%@</source>
        <comment>GPS coordinates. As in &apos;25°N, 42°W&apos;.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d°C</source>
        <comment>A number with a degrees celsius temperature scale symbol.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d°F</source>
        <comment>A number with a degrees fahrenheit temperature scale symbol .</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <comment>Name of the default journal, which can be created automatically.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Name of the Trash journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some entries could not be imported</source>
        <comment>An error message shown when there are errors during import.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pinned</source>
        <comment>Section header title for a section of entries that have been pinned to the top of the timeline.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent</source>
        <comment>Section header title for recent non-pinned entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %d to Trash</source>
        <comment>Text for the Trash Undo Action</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore %ld Entries</source>
        <comment>Text for the Restore Undo Action</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just now</source>
        <comment>A label indicating that sync was just updated within the last few seconds.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ ago</source>
        <comment>A time duration in the past. e.g. &apos;20 seconds ago&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnect to resume</source>
        <comment>Label indicating that the user is not connected to the internet and needs to reconnect to resume syncing</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <comment>Status label indicating the user needs to sign in for sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing Encryption Key</source>
        <comment>Status label indicating the user needs to do something to enable sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates</source>
        <comment>A status label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low Data Mode is Enabled</source>
        <comment>Media is waiting to upload because low data mode is enabled</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Waiting for WiFi</source>
        <comment>We are waiting to upload media until the user is connected to WiFi</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync in progress</source>
        <comment>Status label indicating sync is in progress</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d uploading, %d downloading</source>
        <comment>Uploading and downloading counts for label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync paused until %@</source>
        <comment>Will read like `Sync paused until 3:30pm` or `Sync Paused until tomorrow`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync paused until tomorrow</source>
        <comment>Label for paused sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated</source>
        <comment>A label indicating that sync was just updated within the last few seconds.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Internet Connection</source>
        <comment>A status label indicating the device is not connected to the internet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Encryption Key</source>
        <comment>A status label indicating a user needs to enter their encryption key</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <comment>A status label indicating a sync error has occurred</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <comment>A status label indicating that sync has been paused</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <comment>A status label indicating sync is disabled</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pending...</source>
        <comment>A status label indicating that a sync is pending</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In Progress...</source>
        <comment>A status label indicating that sync is in progress</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <comment>Indicates user has turned sync off</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <comment>Indicates that sync is blocked</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <comment>Indicates that sync is working</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up to date</source>
        <comment>Indicates that sync is up to date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In progress</source>
        <comment>Indicates that sync is in progress</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Recommended)</source>
        <comment>Shown near a setting that we recommend the user enable</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Not recommended)</source>
        <comment>Shown near a setting that we recommend the user not enable</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Sync</source>
        <comment>Label for a button that enables sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Sync</source>
        <comment>Label for a button that disables sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠️ Sync has been turned off</source>
        <comment>Label that indicates sync is turned off</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✅ Sync is turned on</source>
        <comment>Label that indicates sync is turned on</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without sync enabled, your data is saved only on your device. It is not automatically backed up to our secure servers, and it is not synced to other devices where you use the Quillmark app.

If you delete the Quillmark app or if anything happens to your device that prevents you from being able to open the Quillmark app, you will lose all of your journal data. {{We recommend you enable sync}}. Otherwise, we strongly recommend you regularly create manual backups using our export feature.</source>
        <comment>Description of what happens when you enable sync. Bracketed text will be emphasized.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabling sync means your data will be saved only on your device. It will no longer be automatically backed up to our secure servers, and it will no longer be synced to other devices where you use the Quillmark app.

If you delete the Quillmark app or if anything happens to your device that prevents you from being able to open the Quillmark app, {{you will lose all of your journal data}}. We recommend you keep sync turned on. Otherwise, we strongly recommend you regularly create manual backups using our export feature.

REMOVE DATA FROM SERVERS

We automatically back up your data to our severs for safekeeping.

If you would like to remove your data from our servers, first disable sync above and then follow [[these steps]].</source>
        <comment>Description of what happens when you disable sync and how to remove personal data from Quillmark servers. Bracketed text ({{ }}) will be emphasized. Text within square brackets ([[these steps]]) will link to web instructions for how a user can remove personal data from Quillmark servers.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✅ Encryption key is stored in Google Drive</source>
        <comment>Status label indicating the user&apos;s end-to-end encryption key is stored in Google Drive. The checkmark is there to indicate &apos;This is a good choice&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action Required</source>
        <comment>Label for a red button that means the user needs to take action to fix sync</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Token</source>
        <comment>Label for keychain, with service name. Example1: &apos;Quillmark Token&apos;   Example2: &apos;Quillmark - Notes Token&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author: %@</source>
        <comment>A label showing the name of the author of an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8.5 x 11</source>
        <comment>Paper size for: Letter / 8.5 x 11 inches.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5.5 x 8.5</source>
        <comment>Paper size for: Journal / 5.5 x 8.5 inches.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8.3 x 11.7</source>
        <comment>Paper size for: A4 / 8.3 x 11.7 inches.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Moon</source>
        <comment>New moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waxing Crescent Moon</source>
        <comment>Waxing crescent moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Quarter Moon</source>
        <comment>First quarter moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waxing Gibbous Moon</source>
        <comment>Waxing gibbous moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Moon</source>
        <comment>Full moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waning Gibbous Moon</source>
        <comment>Waning gibbous moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Quarter Moon</source>
        <comment>Last quarter moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waning Crescent Moon</source>
        <comment>Waning crescent moon phase name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It&apos;s time to write in your journal.</source>
        <comment>Name of a reminder to write in your journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First</source>
        <comment>A very short representation of &apos;the first day of the month&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last</source>
        <comment>A very short representation of &apos;the last day of the month&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily</source>
        <comment>Indicating that a reminder happens every day</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weekdays</source>
        <comment>Indicating that a reminder happens every weekday</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <comment>Indicating that a reminder happens... never.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Styling</source>
        <comment>Name of action to undo/redo auto styling of text, Final Result Example: `Undo Auto Styling`</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>todo</source>
        <comment>A slash command that inserts checkbox on current line; ie: `/todo` would produce an unchecked checkbox on the front of current line.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line</source>
        <comment>A slash command that inserts a horizontal rule line; ie: `/line` would produce a horizontal rule line at the current cursor location.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Member</source>
        <comment>Title when a user participates in a shared journal, but does not own the journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Owner</source>
        <comment>Title when a user owns a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed Member</source>
        <comment>Title when a user is no longer a Journal&apos;s participant</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Member</source>
        <comment>Shared Journal participant name placeholder</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Version from %@</source>
        <comment>Button title for restoring a version of an entry from another device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Other Version</source>
        <comment>Button title for restoring the other version of an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <comment>Backup title to display in case title doesn&apos;t exist for template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User account has been deleted</source>
        <comment>Error message when an operation is attempted on a deleted account</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any</source>
        <comment>Indicating the selection of &apos;Any&apos; journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry last edited on %@ at %@</source>
        <comment>Last edit of the other version of a conflicting entry, e.g. Entry last edited on 3/4/25 at 5:06 PM</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry last edited on %@ on %@ at %@</source>
        <comment>Last edit of the other version of a conflicting entry, e.g. Entry last edited on Ada&apos;s Laptop on 3/4/25 at 5:06 PM</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer version of this entry exists from another device. Would you like to update this device to match the newer entry?</source>
        <comment>Warning that there is a version conflict on entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Old Quillmark v1 journal package had some sort of unknown problem.</source>
        <comment>The legacy journal package cannot be opened.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain Text…</source>
        <comment>Export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTML Page…</source>
        <comment>Export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Export save panel title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Failed</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Quillmark to load prompts…</source>
        <comment>Text that requests that the user open Quillmark to update prompts shown in a widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily Prompt</source>
        <comment>Display name for daily prompt widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily prompts from Quillmark.</source>
        <comment>Description for daily prompt widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day</source>
        <comment>Display name for the On This Day widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflect on memories from this day in previous years.</source>
        <comment>Description for the On This Day widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streak</source>
        <comment>Display name for the Streak widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep track of your current journaling streak.</source>
        <comment>Description for the Streak widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <comment>Display name for the Today widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See what you&apos;ve done today.</source>
        <comment>Description for the Today widget</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Store Encryption Key in Online Account</source>
        <comment>Label for a button that enables backing up encryption key</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only Store Encryption Key in Keyring</source>
        <comment>Label for a button that disables backing up encryption key</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Words</source>
        <comment>Word count template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Characters</source>
        <comment>Character count template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV…</source>
        <comment>Export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✅ Encryption key is stored in your online account and Google Drive</source>
        <comment>Status label indicating the user&apos;s end-to-end encryption key is stored in both the online account and Google Drive. The checkmark is there to indicate &apos;This is a good choice&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✅ Encryption key is stored in your online account</source>
        <comment>Status label indicating the user&apos;s end-to-end encryption key is stored in the online account. The checkmark is there to indicate &apos;This is a good choice&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your key has been removed from your online account. We recommend you keep it in your keyring, or allow us to store your key in your online account (where the key itself is encrypted and accessible only by the client). If not, you will be required to manually enter your private key when you install the Quillmark app on a new device. If you lose your private key, you will not be able to access your end-to-end encrypted journal data, and there will be nothing the Quillmark team can do to help you regain access. If you choose not to use the keyring or your online account, we strongly recommend that you {{print out your key and keep it somewhere safe}} for future reference.</source>
        <comment>Description of why a user might choose to store their key in their online account</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you remove your encryption key from your online account and if it is not kept in your keyring, you will be required to manually enter your key when you install the Quillmark app on a new device. {{If you lose your private key, you will not be able to access your end-to-end encrypted journal data}}, and there will be nothing the Quillmark team can do to help you regain access. We recommend that you keep it in your keyring, or allow us to keep your key in your online account (where the key itself is encrypted and accessible only by the client). Otherwise, we strongly recommend that you print out your key and keep it somewhere safe for future reference.</source>
        <comment>Description of what happens when you stop saving your key in your online account. Bracketed text will be emphasized.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON…</source>
        <comment>Export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF…</source>
        <comment>Export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a journal</source>
        <comment>Generic text in push notification when a journal name is not available.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Revisions Found</source>
        <comment>Description of an error when no revisions found for entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%ld steps</source>
        <comment>A number of walking steps taken in a given time frame</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected journal &quot;%@&quot; is deactivated.  Please choose another journal</source>
        <comment>Shortcut error when the chosen journal is deactivated, with its name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected journal is deactivated.  Please choose another journal</source>
        <comment>Shortcut error when the chosen journal is deactivated</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unkown error occurred</source>
        <comment>Shortcut error of no known cause</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMErrorReportingQuillmarkButton</name>
    <message>
        <source>Succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMMEntriesMapViewController</name>
    <message>
        <source>Entry locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Entries in This Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show only the entries of the visible part of the map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry Here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In Here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show All Entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hybrid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding location…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Region Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMMMapView</name>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMWidgets</name>
    <message>
        <source>Daily Prompt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Nothing to show yet)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXChecklistProgressView</name>
    <message>
        <source>Checklist Progress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXDatePickerViewController</name>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set to now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXHorizontalDragView</name>
    <message>
        <source>Column Divider</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXKit</name>
    <message>
        <source>Unexpected account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The login information you provided does not match your current account. Do you want to sign out first?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We couldn&apos;t find that account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For your added protection and ease, Quillmark now uses your Apple account</source>
        <comment>Header of the sign-in window asking to move to Sign in with Apple</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please sign in again to confirm account deletion</source>
        <comment>Header of the sign-in window before an account is deleted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to enable Secure Sync and Cloud Backup</source>
        <comment>Header of the sign-in window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>Title of the sign-in window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing in...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem signing in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem connecting to account</source>
        <comment>Title of the alert when the saved account credentials were rejected</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem connecting to your account. Please sign in again to continue.</source>
        <comment>Text of the alert when the saved account credentials were rejected</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In Again</source>
        <comment>Button that opens sign-in</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>OK button to dismiss a photo insertion error.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid media file</source>
        <comment>Alert message for attempt to insert an invalid photo.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected media file could not be read. Please choose another.</source>
        <comment>Alert details on what do do about the attempt to insert an invalid photo.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Problem</source>
        <comment>Alert message for problem during export.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export could not be completed.</source>
        <comment>Alert details on the export attempt.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Trashed</source>
        <comment>Title of alert informing the user that an entry was trashed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The original entry was trashed while recording was in progress. A new entry has been created for your recording.</source>
        <comment>Alert message informing the user that an entry was trashed while a video was being recorded.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>Confirmation button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to edit this entry?</source>
        <comment>Alert message for confirming user wants to edit an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Anyway</source>
        <comment>Edit the entry, even though we have warned the user about a problem.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Cancel the current action.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this media?</source>
        <comment>Text in a confirmation dialog.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <comment>Informative text for confirmation dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Text on a button for deleting audio from an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <comment>String for cutting a photo or video</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>String for copying a photo or video</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Text Below</source>
        <comment>Title for option to insert space for text below a video or photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotate Left</source>
        <comment>Title for option to rotate a photo counter-clockwise</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Entry to use Photo Information</source>
        <comment>Menu item on context menu when right clicking on a photo, in order to set journal entry to the photo&apos;s location and date information.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Entry to use Video Information</source>
        <comment>Menu item on context menu when right clicking on a video , in order to set journal entry to the video&apos;s location and date information.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>String for removing a photo or video</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>Tooltip of the format popover&apos;s bold button.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>Tooltip of the format popover&apos;s italic button.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header %1</source>
        <comment>Tooltip of a format popover&apos;s header button.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain</source>
        <comment>Format popover button that removes all styling.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Formatting</source>
        <comment>Menu item that will remove text formatting.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quote Block</source>
        <comment>Menu item that will make the selected text a quote block.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List</source>
        <comment>Menu item that will make the selected text a list.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check List</source>
        <comment>Menu item that will make the selected text a check list.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line Break</source>
        <comment>Tooltip of the format popover&apos;s button that adds a line break after the selected text.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Image...</source>
        <comment>Tooltip of the format popover&apos;s button that adds images from files.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emoji</source>
        <comment>Tooltip of the format popover&apos;s button that opens the emoji picker.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Line Break</source>
        <comment>Undo action name of a line break added from the format popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Emoji</source>
        <comment>Undo action name of an emoji added from the format popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy, share or delete the link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading Preview...</source>
        <comment>Text for when a url description is loading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>Menu item to copy a url</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <comment>Menu item to share an audio file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Menu item to delete</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <comment>Title of the sheet for adding or editing a link.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address:</source>
        <comment>Label of the link address field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Link</source>
        <comment>Title for menu action to remove a link from the selected text.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Menu item for opening a URL.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Preview</source>
        <comment>Menu item for adding a URL preview to their content.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Image</source>
        <comment>Title of the window that chooses images to add to an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <comment>Name of the image files a chooser offers.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version History</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open In…</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <comment>Entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Words	%@</source>
        <comment>Word count row of the entry menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Characters	%@</source>
        <comment>Character count row of the entry menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <comment>Label of the export format list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font:</source>
        <comment>Label of the PDF font lists</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paper:</source>
        <comment>Label of the PDF paper list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include:</source>
        <comment>Label of the PDF content switches</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1_%2</source>
        <comment>Name of a file containing some number of exported journal entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Title of a sheet regarding exporting</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export As</source>
        <comment>Label for a field where the user chooses the format in which to export journal data</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to export!</source>
        <comment>An alert shown when the user attempts to export 0 journal entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Either selection is empty or there were no entries to export.</source>
        <comment>Informative text shown when the user attempts to export journal entries without selecting any.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <comment>Title of the alert before entries move to the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can recover entries from Trash, or delete them permanently.</source>
        <comment>Message of the alert before entries move to the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Button that moves entries to the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete %ld entries permanently?</source>
        <comment>Title of the alert before entries are deleted for good</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot undo this action.</source>
        <comment>Message of the alert before entries are deleted for good</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Button that deletes entries for good</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error moving these entries to trash</source>
        <comment>Title of the alert when entries could not be trashed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export zip file name:</source>
        <comment>Label on a field where the user chooses the name of the zip file to which entries will be exported.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export completed</source>
        <comment>Status text shown after exporting journal entries completes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Button to dismiss alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show .zip in File Manager</source>
        <comment>Button text for showing an exported zip file in the file manager.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON</source>
        <comment>Export &apos;JSON&apos; option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF</source>
        <comment>Export &apos;PDF&apos; option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain Text / Markdown</source>
        <comment>Export &apos;Plain Text / Markdown&apos; option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON (.zip)</source>
        <comment>Menu item to export to JSON format in a zip file.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF (.pdf)</source>
        <comment>Menu item to export to PDF format.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain Text / Markdown (.zip)</source>
        <comment>Menu item to export to Plain Text / Markdown format in a zip file.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>Title of a list of journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to...</source>
        <comment>Menu item that moves entries to a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to...</source>
        <comment>Menu item that copies entries into a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge</source>
        <comment>Menu item that merges entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag</source>
        <comment>Menu item that edits the tags of entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <comment>Menu item that edits the date of an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin</source>
        <comment>Menu item that pins entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite</source>
        <comment>Menu item that stars entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge %d Entry(s)</source>
        <comment>Title of the merge question</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Think carefully… you can&apos;t reverse this decision.</source>
        <comment>Message of the merge question</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge</source>
        <comment>Alert action to merge</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Window</source>
        <comment>Opens the entry in a window of its own</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain Text / Markdown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Entry URL</source>
        <comment>Menu item that copies the link of an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <comment>Share target that mails the entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries</source>
        <comment>File name of shared entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <comment>Label next to a download progress indicator for downloading photos</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Media?</source>
        <comment>Title for an alert warning user that some images, audios, &amp; videos haven&apos;t been downloaded</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some selected media are not currently stored on this device. Would you like to download them now before continuing?</source>
        <comment>Message for an alert warning user that some media hasn&apos;t been downloaded.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download now</source>
        <comment>Button that downloads photos now</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proceed Anyway</source>
        <comment>Message for a button to continue exporting content, even with some photos missing</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button to dismiss alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing entries for export…</source>
        <comment>Label shown while exporting journal entries to a PDF</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export file name:</source>
        <comment>Label for a field where the user choose the file name used in exporting a file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View PDF</source>
        <comment>Button text for viewing a PDF file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show PDF in File Manager</source>
        <comment>Button text for showing an exported PDF file in the file manager.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to disk</source>
        <comment>Name of an option to save a file to disk.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keychain that holds your password cannot be read, so Quillmark stays locked. Unlock your keyring, then enter your password again.</source>
        <comment>Lock screen line when the password store cannot be read</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark is locked</source>
        <comment>Tooltip of the padlock on the lock screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark is locked</source>
        <comment>Title of the lock screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <comment>Placeholder of the lock screen&apos;s password field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hint: </source>
        <comment>Prefix of the password hint on the lock screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark Locked</source>
        <comment>Title of the lock window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minute</source>
        <comment>One minute of video length</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes</source>
        <comment>Minutes of video length</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second</source>
        <comment>One second of video length</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>Seconds of video length</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some PDF Files could not be added because they exceed the maximum allowed size of 250 MB</source>
        <comment>info text telling user they can&apos;t add pdf file above maximum size</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some videos could not be added because they exceed the maximum allowed length of %@</source>
        <comment>info text telling user they can&apos;t add video above maximum duration.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Limit</source>
        <comment>Title for no limit for video length</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Audio</source>
        <comment>Accessibility label of the audio button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d words</source>
        <comment>A label indicating how many words were found in an audio transcription</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>Menu item to copy and audio file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transcription</source>
        <comment>Menu item with that contains a submenu of audio transcription options</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Text to Entry</source>
        <comment>Title of a menu option to add text to the entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>Title of menu option to copy text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Title of menu item that will delete the transcription from an audio recording.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Menu item to delete an audio file</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this audio recording?</source>
        <comment>Text in a confirmation dialog.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <comment>Accessibility label of the PDF menu button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <comment>Menu item to share an pdf attachment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Menu item to delete a pdf attachment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>Menu item to copy a pdf attachment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Menu item to open a pdf attachment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this PDF Attachment?</source>
        <comment>Text in a confirmation dialog.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Text on a button for deleting PDF from an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing Video</source>
        <comment>Set progress label to Processing Video</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for files…</source>
        <comment>Text of the sheet shown while dropped files arrive</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-to-end encrypted</source>
        <comment>Tooltip of the lock of an encrypted journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Tooltip of the pop-out button of a journal row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%ld entries</source>
        <comment>Accessibility label of a journal&apos;s entry count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Settings</source>
        <comment>Tooltip of the gear button of the journal picker</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Journal</source>
        <comment>Tooltip of the plus button of the journal picker</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Entries</source>
        <comment>Journal picker row for every journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search / Add</source>
        <comment>Placeholder for field that allows searching for or adding new tags</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <comment>Placeholder for field that allows searching for tags</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match Any Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match All Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Tags</source>
        <comment>Title of a table listing all tags available to select from.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Places</source>
        <comment>Title of table listing all places available to choose form.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm Change</source>
        <comment>Title of confirmation dialog asking user to confirm a change they requested.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>OK button to confirm a change.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Cancel button to cancel a change.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unidentified</source>
        <comment>Default name for place without name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Accessibility label for a button that closes a view. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Accessibility label for a button that opens the main app. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Text on a button that opens a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Text on a button that saves a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Selected</source>
        <comment>Takes place of a journal name, when no journal is selected or avaliable.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem importing one or more photos.</source>
        <comment>Message text for an alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try editing the entry in the main Quillmark app and import the missing photos there.</source>
        <comment>Detail text for an alert.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Button to dismiss the alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Entry</source>
        <comment>Button to open and edit the entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Shortcut</source>
        <comment>Tooltip of the shortcut recorder&apos;s clear button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type Shortcut</source>
        <comment>Shown while the recorder waits for a key combination</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Shortcut</source>
        <comment>Shown by the recorder without a shortcut</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crash Logging</source>
        <comment>Window title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Developer</source>
        <comment>Main menu title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crash Logging Test…</source>
        <comment>Developer menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Info</source>
        <comment>Tooltip of the entry window&apos;s info button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading Revisions...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App Analytics</source>
        <comment>Title of the analytics consent alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help us improve Quillmark by choosing to share app activity and crash data.

Your journal content will never be shared.</source>
        <comment>Message of the analytics consent alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share with Quillmark</source>
        <comment>Button that allows analytics</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Share</source>
        <comment>Button that refuses analytics</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please update Quillmark</source>
        <comment>Newer data alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have previously used a future version of Quillmark, and the app data is unusable by this older version of Quillmark.  Please upgrade to the newest version of Quillmark.

If you wish to downgrade, please contact Quillmark support for help.</source>
        <comment>Newer data alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <comment>Quit button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Rollback Detected</source>
        <comment>Rollback alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It looks like you have rolled back to a previous version of Quillmark. Doing so can cause data loss. Please update to the latest version.</source>
        <comment>Rollback alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <comment>Rollback alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark is already running</source>
        <comment>Alert of a second copy of the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To protect your data, Quillmark does not support running multiple instances at the same time.</source>
        <comment>Alert of a second copy of the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync</source>
        <comment>The name of the &apos;Sync&apos; preferences tab</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account signs in with your Apple ID.</source>
        <comment>Note in the Sync pane for an account that signs in with an Apple ID</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account Settings…</source>
        <comment>Opens the account page on the web</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Account…</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <comment>Label of the Sign in with Apple link button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark Sync</source>
        <comment>Group title of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Now</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Quillmark for Your Phone…</source>
        <comment>Link to the mobile application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media on This Computer</source>
        <comment>Group title of the media storage settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download all media</source>
        <comment>Media storage choice</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize storage (full-size media stay on the server)</source>
        <comment>Media storage choice</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local media:</source>
        <comment>Label before the size of the local media</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Local Media</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Learn More</source>
        <comment>Link to the sync guide</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculating...</source>
        <comment>Shown while the size of the local media is calculated</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign Out</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User ID: %@</source>
        <comment>The signed-in account&apos;s identifier</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linked</source>
        <comment>Sign in with Apple is linked</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <comment>Upgrade an Apple ID account to Sign in with Apple</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <comment>Link Sign in with Apple</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpause sync</source>
        <comment>Button of the Sync pane while sync is paused</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause sync for 24 hours</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Using Quillmark Sync?</source>
        <comment>Title of the sign-out confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Syncing</source>
        <comment>Button of the sign-out confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button to dismiss the alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete account?</source>
        <comment>Title of the account deletion confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Account</source>
        <comment>Button of the account deletion confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account could not be deleted</source>
        <comment>Title of the account deletion failure</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink your Apple Account?</source>
        <comment>Title of the Sign in with Apple unlink confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink Apple Account</source>
        <comment>Button of the unlink confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <comment>Title of a menu that presents text formatting options.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Link...</source>
        <comment>Title for menu action to edit a link for the selected text.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Link...</source>
        <comment>Title for menu action to add a link to the selected text.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <comment>Title for menu that provides further options to add, edit, or remove a link from the selected text.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actions</source>
        <comment>Crash logging test screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Test Crash</source>
        <comment>Crash logging test screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Test Event</source>
        <comment>Crash logging test screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Test Error</source>
        <comment>Crash logging test screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Error and Wait</source>
        <comment>Crash logging test screen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <comment>The name of the &apos;General&apos; preferences tab</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Quillmark in the panel</source>
        <comment>Checkbox of the General pane that runs the panel helper</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Panel helper:</source>
        <comment>Label of the General pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick entry shortcut:</source>
        <comment>Label of the General pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In a New Window</source>
        <comment>Where entries open: their own window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the Main Window</source>
        <comment>Where entries open: the main window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open entries:</source>
        <comment>Label of the General pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily prompt journal:</source>
        <comment>Label of the General pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Quillmark in the panel?</source>
        <comment>Title of an alert that asks the user if they want to show the Quillmark panel helper</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Quillmark in the Panel</source>
        <comment>Button to show the Quillmark helper in the panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <comment>Menu item for none</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry In New Window</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Journals</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Journals</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark detected a possible issue with one of your journals.</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact Support</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry From Template</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Journal…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bigger Text</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smaller Text</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Text Size</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fonts…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Journal</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Journal Window</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Now</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock Quillmark</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Quillmark</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import the encryption key in “%1”?</source>
        <comment>Alert title before a key file is imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark imports a key only when it belongs to your Quillmark account.</source>
        <comment>Alert message before a key file is imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key could not be read.</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a Quillmark key file, or it is damaged.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This key does not belong to your account.</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the encryption key of the Quillmark account you are signed in to can be imported.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to the Quillmark account the key belongs to, then open the key file again.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark Help</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting Started</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command Line Guide</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Dashboard</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact Support</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark Website</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark on Twitter</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark on Facebook</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark on Instagram</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate Quillmark</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Acknowledgements</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Export save panel title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maps</source>
        <comment>Shows the entry on the journal&apos;s map</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map Application</source>
        <comment>Shows the entry&apos;s place in the desktop&apos;s map application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to enable reminders and quick entry in the panel?</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code Span</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 1</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 2</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 3</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 4</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 5</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header 6</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Numbered List</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check List</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quote Block</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code Block</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indent</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outdent</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Formatting</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Photo</source>
        <comment>Title of file picker for choosing a photo.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos, Videos, Audio and PDFs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No microphone is connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record</source>
        <comment>Accessibility label for video recording button.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <comment>Accessibility label for video recording button while recording.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting</source>
        <comment>Accessibility label for video recording button while starting a recording.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many files or links to open at once</source>
        <comment>Alert of a second copy of the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark is already running and was not given any of them. Open fewer at a time.</source>
        <comment>Alert of a second copy of the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>OK button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This link can’t be opened</source>
        <comment>Alert of a refused link</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its text holds a NUL character, which an entry can’t keep. Nothing was added to your journal.</source>
        <comment>Alert of a refused link</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not the identifier of an entry.</source>
        <comment>Alert of a refused link</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 can’t be opened.</source>
        <comment>Alert of a file handed to the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files can’t be opened: %1.</source>
        <comment>Alert of files handed to the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It does not exist or cannot be read. Nothing was added to your journal.</source>
        <comment>Alert of a file handed to the application</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Encryption Key</source>
        <comment>Title of the window where the encryption key is entered.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or enter your code manually.</source>
        <comment>Label following several options to sign in to fetch the user&apos;s encryption key. This label instead lets the user know they can enter the encryption key manually rather than signing in to another service.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your encryption key.</source>
        <comment>Prompt to enter the encryption key in a text field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Image</source>
        <comment>Title of the dialog that picks a picture of a QR code.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No encryption key found</source>
        <comment>Alert title when a picture holds no key QR code.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture holds no QR code of an encryption key.</source>
        <comment>Alert text when a picture holds no key QR code.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to locate key in Google Drive</source>
        <comment>Alert title for google drive key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We were not able to locate your encryption key that was saved to your Google Drive account. Try again, or choose another method.</source>
        <comment>Alert informative text for google drive key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Button text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Encrypted Journals from this device?</source>
        <comment>Title of an alert view</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without the encryption key, you cannot sync the encrypted journals to this device. Hide these journals to continue syncing un-encrypted journals. These journals can be re-synced via the toggle in Selective Sync.</source>
        <comment>Text in a prompt to the user.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide journals</source>
        <comment>Button text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Server</source>
        <comment>Title of the sync server sheet.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Production</source>
        <comment>Sync server option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Staging</source>
        <comment>Sync server option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developer Tunnel</source>
        <comment>Sync server option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <comment>Sync server option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom server address</source>
        <comment>Accessible name of the custom sync server field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <comment>Button of the sync server sheet.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Server Settings</source>
        <comment>Heading of the sync server sheet.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backed up to %1</source>
        <comment>Accessible name of a backup badge.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption Key</source>
        <comment>Title of the sheet that shows the encryption key.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your Encryption Key</source>
        <comment>Heading of the sheet that shows the encryption key.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create New Backup…</source>
        <comment>Button that opens the menu of backup places for the encryption key.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption key</source>
        <comment>Accessible name of the encryption key field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QR code of the encryption key</source>
        <comment>Accessible name of the key&apos;s QR code.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Recovery Kit…</source>
        <comment>Button that prints the encryption key&apos;s recovery kit.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Recovery Kit…</source>
        <comment>Button that saves the encryption key&apos;s recovery kit as a PDF file.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <comment>Button that closes the sheet.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup to Google Drive</source>
        <comment>Title of menu option to backup an encryption key to Google Drive</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save key to Google Drive</source>
        <comment>Alert title for google drive key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please try again</source>
        <comment>Alert informative text for google drive key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Recovery Kit</source>
        <comment>Title of the dialog that saves the recovery kit.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced…</source>
        <comment>Button of the Sync pane that opens the advanced sync settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced Sync Settings</source>
        <comment>Accessible name of the button that opens the advanced sync settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-to-end encryption locks a journal&apos;s entries with your encryption key before they leave this device. Only your devices that hold the key can read them; without the key nobody, not even Quillmark, can.</source>
        <comment>Text of the popover that explains end-to-end encryption</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could be opened</source>
        <comment>Alert when Sign in with Apple finds no browser</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with Apple continues in a web browser. Install or set a default web browser, or sign in with your e-mail address and password.</source>
        <comment>Explanation when Sign in with Apple finds no browser</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced Sync Settings</source>
        <comment>Title of the advanced sync settings sheet.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also save my encryption key in my online account</source>
        <comment>Check box of the advanced sync settings.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Encryption Key…</source>
        <comment>Button that shows the encryption key.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Encryption Key…</source>
        <comment>Button that opens the encryption key import window.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>Title of a warning in the advanced sync settings.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I understand</source>
        <comment>Button that accepts a warning in the advanced sync settings.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you lose your key, you will not be able to access your end-to-end encrypted journals.</source>
        <comment>Warning before the encryption key is kept on this device only.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark will not be able to help you recover your data if you lose it.</source>
        <comment>Warning before sync is turned off.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are not connected to the internet. Sync continues when the connection is back.</source>
        <comment>Sync status popover when offline.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in again to keep your journals in sync.</source>
        <comment>Sync status popover when the sign-in is needed again.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync server refused a request. Contact support if this keeps happening.</source>
        <comment>Sync status popover for a refused request.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your encryption key to read your encrypted journals.</source>
        <comment>Sync status popover when the encryption key is missing.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync ran into a problem. It tries again by itself.</source>
        <comment>Sync status popover for a passing error.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <comment>Disclosure of the sync error&apos;s details.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error details</source>
        <comment>Accessible name of the sync error&apos;s details.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact Support</source>
        <comment>Button of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Now</source>
        <comment>Button of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In…</source>
        <comment>Button of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Status</source>
        <comment>Accessible name of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Encryption Key…</source>
        <comment>Button of the sync status popover.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Disabled</source>
        <comment>Sync status row when sync is off.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera scanner</source>
        <comment>Accessible name of the QR code camera scanner.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera found.</source>
        <comment>Text of the camera scanner without a camera.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen scanner</source>
        <comment>Accessible name of the QR code screen scanner.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the QR code of your encryption key in another window on this screen.</source>
        <comment>Hint inside the QR code screen scanner.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video from the web</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code block</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <comment>Accessible name of the location editor.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <comment>Accessible name of the location editor&apos;s map.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use This Location</source>
        <comment>Map menu item that sets the entry&apos;s place to the clicked point.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the location for all selected entries?</source>
        <comment>Alert message for confirming user wants to edit multiple entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to set &apos;%@&apos; as the location for all selected entries?</source>
        <comment>Alert message for confirming user wants to edit multiple entries. Will read like: Are you sure you want to set `Home` as the location for all selected entries?</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <comment>Edit multiple entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Current Location</source>
        <comment>Button that sets the entry&apos;s place to where the user is.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Location</source>
        <comment>Button that removes the entry&apos;s place.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search for a place</source>
        <comment>Placeholder of the place search field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place search</source>
        <comment>Accessible name of the place search field.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Places</source>
        <comment>Accessible name of the list of places to choose from.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Location</source>
        <comment>Header of the location editor when the entry has no place.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV</source>
        <comment>Export &apos;CSV&apos; option.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (.zip)</source>
        <comment>Menu item to export to CSV format in a zip file.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location Details</source>
        <comment>Accessible name of the popover with an entry&apos;s place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <comment>Accessible name of a map</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Location…</source>
        <comment>Button that removes an entry&apos;s location after a question</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Location…</source>
        <comment>Button that opens the editor of an entry&apos;s location</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the tag &apos;%@&apos; from all selected entries?</source>
        <comment>Confirmation text asking user if they are sure they want to remove a tag from a set of entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the location from this entry?</source>
        <comment>Confirmation before the location of one entry is removed.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the location from all selected entries?</source>
        <comment>Confirmation before the locations of several entries are removed.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <comment>Warning under a confirmation that removes data.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>Button that removes the location of entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Touch the fingerprint reader to unlock</source>
        <comment>Prompt of the lock screen while the fingerprint reader waits</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video could not be added to the entry.</source>
        <comment>Alert title when a recorded video could not be made an attachment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch video or audio device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video or audio devices found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There doesn&apos;t appear to be both a camera and a microphone connected to this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Start Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem starting your recording. Please check your audio and video devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One of the devices used for recording has been disconnected. Would you like to keep your current video recording?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum duration reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your recording has reached the maximum allowed duration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Video Recording?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to keep your current video recording?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Colours</source>
        <comment>Accessible name of the grid of journal colours</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Colour</source>
        <comment>Accessible name of the button that picks a journal&apos;s colour</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location Name</source>
        <comment>Accessible name of the field that names a place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home, Office, …</source>
        <comment>Placeholder of the field that names a place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Button that deletes the name of a place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Button that saves the name of a place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Tag</source>
        <comment>Menu item for removing a tag</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Tag To Filter</source>
        <comment>Menu item for adding a tag to a list.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry details</source>
        <comment>Accessible name of the journal, published and tag chips of an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Tags</source>
        <comment>Accessible name of the button that edits an entry&apos;s tags.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Published</source>
        <comment>Published &apos;tag&apos; in rounded tags metadata view.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No entries selected</source>
        <comment>Alert shown when print preview is asked for without entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record audio or video into the entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Audio…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Video…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The helper starts when you log in and offers quick entries and reminders even while Quillmark is closed.</source>
        <comment>Note under the panel helper checkbox</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <comment>End-to-end encryption is currently enabled.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <comment>End-to-end encryption is currently disabled.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use end-to-end encryption on this device, enter your existing encryption key.</source>
        <comment>Button to enter key for end-to-end encryption.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on end-to-end encryption</source>
        <comment>Button to enable end-to-end encryption.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <comment>Alert action to continue</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An import did not finish</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some imports did not finish</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry In Journal</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Preview…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Orders…</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to locate key in your online account</source>
        <comment>Alert title for online account key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We were not able to locate your encryption key in your online account. Try again, or choose another method.</source>
        <comment>Alert informative text for online account key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup to Online Account</source>
        <comment>Title of menu option to back up an encryption key to the online account</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save key to your online account</source>
        <comment>Alert title for online account key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ensure you are signed into your online account in Settings</source>
        <comment>Alert informative text for online account key error</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chosen Tags</source>
        <comment>Accessible name of the tag picker&apos;s list of chosen tags</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Tags</source>
        <comment>Accessible name of the tag picker&apos;s list of all tags</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entries could not be printed</source>
        <comment>Alert title when printing entries failed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <comment>Screen reader name of the lock screen&apos;s padlock</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <comment>Screen reader name of the lock screen&apos;s password field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Entry</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Password…</source>
        <comment>Button of the Sync pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The encryption keys on the Quillmark server cannot be opened with the keys of this computer. Encrypted entries do not sync until they can.</source>
        <comment>Notice of the Sync pane when the server&apos;s key record cannot be opened</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Waiting</source>
        <comment>Button of the key record notice</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with This Computer&apos;s Keys…</source>
        <comment>Button of the key record notice</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace the encryption keys on the server?</source>
        <comment>Title of the key replacement warning</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keys on the server are replaced by the keys of this computer. Entries that were encrypted with keys only the server&apos;s copy holds can then no longer be opened on any of your devices. Choose this only if none of your other devices can still open your journals. This cannot be undone.</source>
        <comment>Message of the key replacement warning</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace Keys</source>
        <comment>Button of the key replacement warning</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a password of at least 5 characters.</source>
        <comment>Error of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Your Password</source>
        <comment>Heading of the password sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a Password</source>
        <comment>Heading of the password sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your current password, then the new one twice.</source>
        <comment>Explanation of the password change sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With a password you can also sign in with your email address.</source>
        <comment>Explanation of the sheet that adds a password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current password</source>
        <comment>Field of the password sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password</source>
        <comment>Field of the password reset sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <comment>Field of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem</source>
        <comment>Accessible name of the error line of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>Button of the password reset sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Password</source>
        <comment>Button of the sheet that adds a password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passwords are not the same.</source>
        <comment>Error of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark cannot reach the sync server right now.</source>
        <comment>Error of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in again before you change your password.</source>
        <comment>Error of the password sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your email address is changed</source>
        <comment>Alert after an email change was confirmed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your Quillmark account now uses %1.</source>
        <comment>Alert after an email change was confirmed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your email address could not be changed</source>
        <comment>Alert of a failed email change</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a Quillmark Account</source>
        <comment>Heading of the account creation sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Your Password</source>
        <comment>Heading of the password reset sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <comment>Field of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code from the email</source>
        <comment>Field of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <comment>Field of the account creation sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <comment>Field of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your email address. Quillmark sends you a code to create your account with.</source>
        <comment>Explanation of the account creation sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the email address of your account. Quillmark sends you a code to set a new password with.</source>
        <comment>Explanation of the password reset sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Code</source>
        <comment>Button of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We sent a code to %1. Enter it below; the email also has a link that holds it.</source>
        <comment>Explanation of the code step of the account sheets</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Account</source>
        <comment>Button of the account creation sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Account…</source>
        <comment>Button of the sign-in window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot Password?</source>
        <comment>Button of the sign-in window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Tags</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Text Attributes Popover</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make Bold</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make Italic</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Header</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make Header 2+</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Quote</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle List</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Task</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Metadata Popover</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Location</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Date</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Photo</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Tag</source>
        <comment>Accessible name of the popover that removes a tag from an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag</source>
        <comment>Accessible name of the tag&apos;s name in the popover that removes it</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Tag</source>
        <comment>Button that removes a tag from the entry being edited</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Command Strip</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your journal will remain on your computer but changes will no longer be synchronized between your devices.</source>
        <comment>Message of the sign-out confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will permanently delete your Quillmark account. Are you sure you want to delete your account?</source>
        <comment>Message of the account deletion confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Quillmark server did not delete your account. You are still signed in; please try again later.</source>
        <comment>Message of the account deletion failure</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are signed in with Apple. If you unlink your Apple account, you can sign in using your email address.</source>
        <comment>Message of the Sign in with Apple unlink confirmation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When you enable the Quillmark panel helper, the helper will launch at startup and will be available even when Quillmark is closed.

With Quillmark in the panel, you can create journal entries at any time by clicking on the Quillmark icon.</source>
        <comment>Alert message that explains the Quillmark panel helper feature</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing in to your Quillmark account may resolve this issue. If you notice any missing journals after signing in, please contact Quillmark Support for assistance.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark was closed while it imported the journal %1, so the part already imported was removed. Import the file again to bring the whole journal in.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark was closed while it imported the journals %1, so the parts already imported were removed. Import the files again to bring the whole journals in.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you select this option, the Quillmark panel icon will start when you log in and will remain when you quit the main application window.

You can change this setting any time in Preferences.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This entry can’t be edited: its text was saved in a form this version of Quillmark can’t read, perhaps by a newer version. It is shown as plain text, and what is stored is kept as it is.</source>
        <comment>Notice above an entry whose stored text cannot be read</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry can’t be edited</source>
        <comment>Screen reader name of the unreadable-entry notice</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to set &apos;%@&apos; as the location for this entry?</source>
        <comment>Alert message for confirming the place of one entry. Will read like: Are you sure you want to set `Home` as the location for this entry?</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starred</source>
        <comment>Screen reader text of an entry marked as a favourite</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags: %@</source>
        <comment>Screen reader text of an entry&apos;s tags, comma separated</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal: %@</source>
        <comment>Screen reader text of the journal an entry is in</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That password is not right. Try again.</source>
        <comment>Lock screen message after a wrong password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%d</source>
        <comment>Chip after an entry&apos;s tag chips: the number of tags not shown.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d more tags</source>
        <comment>Accessible name of the chip that counts an entry&apos;s tags not shown.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark can send anonymous statistics of how its features are used, and reports of its crashes. Your journal content is never sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share usage statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could open this page.</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark found no web browser to show %@. Install one, or choose a default web browser in your desktop&apos;s settings, and try again.</source>
        <comment>Alert message</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Address</source>
        <comment>Alert button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXTagTokenField</name>
    <message>
        <source>Tags, separated by commas</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXVideoPlayerView</name>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show full size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QMXWindowTrafficLightsView</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Quillmark</name>
    <message>
        <source>Highlight</source>
        <comment>Undo action name. Will read like: Undo Highlight</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day: %@ (%@)</source>
        <comment>The date and number of entries on this day, including previous years. In English it would look like &apos;On This Day: June 24 (5 entries)&apos; or &apos;On This Day: January 3 (1 entry)&apos;</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark Classic Journal</source>
        <comment>Name of the import format of version-1 journal packages.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Format (.txt)</source>
        <comment>Name of the import format of plain-text journal files.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just Now</source>
        <comment>Label saying an entry was edited just now</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Accessibility label for a button that closes a view. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Accessibility label for a button that opens the main app. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <comment>Accessibility label for a button that opens an options menu. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snooze</source>
        <comment>Button that postpones a writing reminder for twenty minutes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <comment>Text in a confirmation dialog when trashing an entry.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can recover entries from Trash, or delete them permanently.</source>
        <comment>Alert message informing the user that trashing an entry can be reverted from Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Text on a button for deleting journal entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reminders: Off</source>
        <comment>Menu item indicating that reminders are disabled. Non-interactive.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Reminder: %@</source>
        <comment>Menu item indicating the date/time of the next reminder. Non-interactive.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <comment>Stands for the date of the next reminder when there is none.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Reminders</source>
        <comment>Menu item that disables reminders</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Reminders</source>
        <comment>Menu item that enables reminders</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Location</source>
        <comment>Menu item that adds the users current location to an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Quillmark</source>
        <comment>Menu item that opens the main Quillmark app</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences...</source>
        <comment>Menu item that opens a preferences window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quillmark</source>
        <comment>Menu item that quits the Quillmark app</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Reminder</source>
        <comment>Title of a notification to write a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Existing account found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is already an account using this email address. Would you like to sign in using email and password?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unfavorite</source>
        <comment>Option to unfavorite photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite</source>
        <comment>Option to favorite photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multiple Locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Picker</source>
        <comment>Accessibility label for a button that opens a picker. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag Picker</source>
        <comment>Accessibility label for a button that opens a picker. Try to keep this as short as possible.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entries</source>
        <comment>Template for entryCount</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create New Entry</source>
        <comment>Item title for creating a new entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to get media data. Please try again.</source>
        <comment>Alert message informing user of an error.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos Permission Required</source>
        <comment>Error title when camera roll access is not granted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo access allows for journal entry creation from Today with the selected photo attached.</source>
        <comment>Instructions to allow Photos access for saving to the camera roll. Today is the name of a view the user has access to.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grant Location Access &quot;Always&quot;</source>
        <comment>Alert title when user wants to grant location access</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can enable location access in your desktop&apos;s privacy settings.</source>
        <comment>Instructions to allow granting access to location.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar Access Required</source>
        <comment>Title for an alert telling the user that calendar access is required</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must grant access to your calendar to use this feature.</source>
        <comment>Message for an alert telling the user that calendar access is required</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Calendar Folder</source>
        <comment>Button title to open the folder the calendars are read from</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry</source>
        <comment>Create new text entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d Entries</source>
        <comment>Number of entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo Library</source>
        <comment>Section header for section displaying media from the user&apos;s photo library</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Places</source>
        <comment>Section header for section displaying places in user&apos;s location history</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Events</source>
        <comment>Section header for section displaying calendar events</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day</source>
        <comment>Section header for section displaying entries created on this day</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See your photo highlights from the day.</source>
        <comment>String describing why we need access to the user&apos;s photo library</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See a list of the places you&apos;ve been for the day.</source>
        <comment>String describing why we need access to the user&apos;s calendar</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pull in a summary of your calendar events for the day.</source>
        <comment>String describing why we need access to the user&apos;s calendar</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable &quot;Always&quot;</source>
        <comment>Text for a button to enable the &quot;Always&quot; location permission</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <comment>Text for a button to enable permission</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have %d entries on %@</source>
        <comment>The number of entries a user has on a given date.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while loading Revisions</source>
        <comment>Error presented whenever Fetch Revisions fails</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history available</source>
        <comment>Presented when an Entry has no history</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This version could not be loaded.</source>
        <comment>A revision failed to load</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This version could not be restored.</source>
        <comment>A restore failed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave Unchanged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update this entry&apos;s date and location using information from this photo?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Photo Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update this entry&apos;s date and location using information from this video?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Video Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update this entry&apos;s date and location using information from this audio file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Audio Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update this entry&apos;s date and location using information from this file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use File Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Format:</source>
        <comment>Label of the format pop-up of the import panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entries found</source>
        <comment>Words after the count of the import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>★ Starred</source>
        <comment>Mark of a starred entry in the import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing…</source>
        <comment>Shown while the import sheet imports</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>Button of the import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Journal</source>
        <comment>Title of the import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <comment>Label of the import sheet&apos;s format</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>Which entry of how many the import sheet shows</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unrecognized file format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected file does not contain valid data for the %1 file type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Journal</source>
        <comment>Title of the import open panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We couldn&apos;t import the file because we didn&apos;t recognize the file format. You might want to try exporting the file again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not find the Quillmark Classic journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose the journal.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Quillmark Classic Journal</source>
        <comment>Title of the legacy journal panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>The File menu&apos;s import submenu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import JSON Zip Export</source>
        <comment>Title of the JSON import panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Zip Export (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import CSV</source>
        <comment>Title of the CSV import panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV Files or Zip Archives (*.csv *.CSV *.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Journal</source>
        <comment>Button after a JSON import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Journals</source>
        <comment>Button after a JSON import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to import file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Imported</source>
        <comment>After a JSON import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some files could not be imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry</source>
        <comment>Title for new entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort By</source>
        <comment>Title for options on how to sort entries in timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Title for item to open journal in a new window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries</source>
        <comment>Journal summary row: entry count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days</source>
        <comment>Journal summary row: days with entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Places</source>
        <comment>Journal summary row: place count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <comment>Journal summary row: tag count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos</source>
        <comment>Journal summary row: photo count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawings</source>
        <comment>Journal summary row: drawing count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos</source>
        <comment>Journal summary row: video count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <comment>Journal summary row: audio count</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Duration</source>
        <comment>Journal summary row: audio hours</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 hour</source>
        <comment>Audio duration of exactly one hour</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 hours</source>
        <comment>Audio duration in hours</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DAILY PROMPT</source>
        <comment>Journal summary heading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Entries</source>
        <comment>Text for All Entries Journal Stats</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d Journals</source>
        <comment>Template for number of selected journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Journal Name for Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answered</source>
        <comment>The daily writing prompt has been answered already.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer</source>
        <comment>Answer the daily writing prompt</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entry</source>
        <comment>Title for view entry menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer Again</source>
        <comment>Title for answer again menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent Prompts</source>
        <comment>Title for recent prompts menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Date</source>
        <comment>Menu item to sort entries by creation date of entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Date</source>
        <comment>Menu item to sort entries by edit date of entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Password</source>
        <comment>Title when setting password for the first time</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>Title when changing the password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current password:</source>
        <comment>Password sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password:</source>
        <comment>Password sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify:</source>
        <comment>Password sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password hint:</source>
        <comment>Password sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hint is shown on the lock screen after a wrong password. If you forget the password, it cannot be recovered.</source>
        <comment>Password sheet explanation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current password is not correct</source>
        <comment>Title of alert dialog when current password is entered incorrectly</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please try again.</source>
        <comment>Informative text in alert dialog when current password is entered incorrectly</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blank passwords are not allowed</source>
        <comment>Title of alert dialog when new password is blank</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a password.</source>
        <comment>Informative text in alert dialog when new password is blank</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your password does not match the verify password</source>
        <comment>Title of alert dialog when password does not match the verify text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please try again.</source>
        <comment>Informative text in alert dialog when password does not match the verify text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You did not enter a password hint.</source>
        <comment>Title of alert dialog when user did not enter a password hint</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a password hint.</source>
        <comment>Informative text in alert dialog when user did not enter a password hint</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error attempting to save password.</source>
        <comment>Title of alert dialog when an unexpected error occurred attempting to save the password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your password was not saved.</source>
        <comment>Informative text in alert dialog an unexpected error occurred attempting to save the password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your current password to continue.</source>
        <comment>Prompt of the unlock sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <comment>Unlock sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hint:</source>
        <comment>Unlock sheet label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <comment>Button of the unlock sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security</source>
        <comment>The name of the &apos;Security&apos; preferences tab.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Require a password to open Quillmark</source>
        <comment>Security pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Password…</source>
        <comment>Security pane button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock after</source>
        <comment>Security pane: idle lock, before the minutes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minutes without input on the computer</source>
        <comment>Security pane: idle lock, after the minutes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock when the computer goes to sleep</source>
        <comment>Security pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock with fingerprint</source>
        <comment>Security pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show inspirational quotes on the lock screen</source>
        <comment>Security pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillmark hides its windows while it is locked. A forgotten password cannot be recovered.</source>
        <comment>Security pane explanation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@-%@</source>
        <comment>Start and end time of an audio recording</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <comment>Media kinds: every kind</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos</source>
        <comment>Media kinds: photos</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos</source>
        <comment>Media kinds: videos</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <comment>Media kinds: audio</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDFs</source>
        <comment>Media kinds: PDFs</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Media</source>
        <comment>The media pane when nothing matches</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multiple</source>
        <comment>Title for segmented control option</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save…</source>
        <comment>Button that saves the damaged entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <comment>Button that leaves the damaged entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can save copies of the damaged entries and their photos to a folder.</source>
        <comment>Explanation of the migration errors sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 entries could not be imported</source>
        <comment>Header of the migration errors sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose where the damaged entries should be saved</source>
        <comment>Message of the damaged-entries folder panel</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Damaged entries</source>
        <comment>Folder of the damaged legacy entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Errors</source>
        <comment>Button of the migration summary</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Finished</source>
        <comment>Title of the migration summary</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>Button that starts the legacy import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Import</source>
        <comment>Button that declines the legacy import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal password:</source>
        <comment>Label of the legacy journal password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import your Quillmark Classic journal?</source>
        <comment>Title of the legacy migration sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your entries and photos are copied into a journal of their own. The Classic journal itself is left as it is.</source>
        <comment>Explanation of the legacy migration sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Password</source>
        <comment>Placeholder after a wrong legacy password</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing Quillmark Classic journal…</source>
        <comment>Title of the legacy import progress</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% completed</source>
        <comment>Progress of the legacy import</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reveal</source>
        <comment>Label to reveal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No entries on this day</source>
        <comment>String to display when there are no journal entries on the selected day</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day</source>
        <comment>Title of a view displaying entries created on this day.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reminders</source>
        <comment>The name of the &apos;Reminders&apos; preferences tab.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remind me to write in my journal</source>
        <comment>Reminders switch</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reminders appear while the Quillmark helper runs in the tray.</source>
        <comment>Reminders pane explanation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a reminder</source>
        <comment>Tooltip</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the reminder</source>
        <comment>Tooltip</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It&apos;s time to write in your journal.</source>
        <comment>Title of the default reminder for writing in your Quillmark journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags, separated by commas</source>
        <comment>Reminder tags placeholder</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message:</source>
        <comment>Reminder detail label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <comment>Reminder detail label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal:</source>
        <comment>Reminder detail label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags:</source>
        <comment>Reminder detail label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template:</source>
        <comment>Reminder detail label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <comment>Option in a list for selecting no template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %1 (%2)</source>
        <comment>The application&apos;s version in the About window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>© %1 Fernwright. All rights reserved.</source>
        <comment>Copyright in the About window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Quillmark</source>
        <comment>Title of the About window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quillmark.app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Design</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Entries</source>
        <comment>Row title for all entries row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Journal…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Settings</source>
        <comment>Menu Item title to navigate to sync settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates</source>
        <comment>Title for template preferences button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates give new entries a starting text, journal and tags.</source>
        <comment>Templates pane explanation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Template</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entries</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template Gallery…</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Template…</source>
        <comment>Menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Entries</source>
        <comment>Menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry from Template</source>
        <comment>Menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Template</source>
        <comment>Menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <comment>Templates pane column title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries</source>
        <comment>Templates pane column title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Template</source>
        <comment>Template editor title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template Name</source>
        <comment>Placeholder of the template name field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <comment>Template editor: no journal chosen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <comment>Template editor label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal:</source>
        <comment>Template editor label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags:</source>
        <comment>Template editor label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Section</source>
        <comment>Template editor: make the lines a section</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark the selected lines as a section heading</source>
        <comment>Template editor section button tooltip</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template text:</source>
        <comment>Template editor label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template Gallery</source>
        <comment>Template gallery title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a template to make it your own.</source>
        <comment>Template gallery subtitle</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter by:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear All Filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date/Time Editor</source>
        <comment>Present entry date and time editor</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply Filter (%lu)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline</source>
        <comment>Name of view that shows lots of entries in a timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Timeline</source>
        <comment>View all of the media in a journal in a timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map View</source>
        <comment>View that shows all entry locations on a map</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar View</source>
        <comment>Name of the view that shows a calendar of your journal entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Widget…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Widget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Widget…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Widget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Widget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Widgets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file has no “%1” column in its first line.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 has a date in “%2” that cannot be read.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A row has no date.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal for the file could not be made.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file&apos;s text encoding could not be told.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file&apos;s name gives no journal name.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A quoted field is never closed.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 has another number of fields than the first line.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column “%1” appears twice.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 has a value in “%2” that cannot be read.</source>
        <comment>Why a CSV file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer the Daily Prompt</source>
        <comment>Accessible name of the daily prompt button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Label for side menu row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <comment>Label for side menu row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <comment>Label for side menu row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day</source>
        <comment>Label for side menu row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Side Menu</source>
        <comment>Toggles side menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Entries</source>
        <comment>Restores Entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Entries</source>
        <comment>Permanently Deletes Entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conceal/Reveal Entries</source>
        <comment>Conceals entries in journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <comment>Filters entries in timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <comment>Searches through exisiting journal entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Entry</source>
        <comment>Button that closes a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Menu</source>
        <comment>Shows entry options</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Text</source>
        <comment>Screen reader name of the editor</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entry</source>
        <comment>Template for entryCount</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d Entry</source>
        <comment>Number of entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Zip File…</source>
        <comment>Import menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Classic File…</source>
        <comment>Import menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Classic App…</source>
        <comment>Import menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain Text File…</source>
        <comment>Import menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV File…</source>
        <comment>Import menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing JSON…</source>
        <comment>Text of the JSON import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing CSV…</source>
        <comment>Text of the CSV import sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d media item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d media items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d additional duplicate entry was detected and not imported.</source>
        <comment>Migration summary: skipped duplicates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d additional duplicate entries were detected and not imported.</source>
        <comment>Migration summary: skipped duplicates</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entry had errors and could not be imported.</source>
        <comment>Migration summary: failed entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entries had errors and could not be imported.</source>
        <comment>Migration summary: failed entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separator</source>
        <comment>Screen reader name of a sidebar separator</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>Screen reader name of the sidebar</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled Entry</source>
        <comment>Screen reader name of an entry without text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline</source>
        <comment>Screen reader name of the entry list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your journal is not set up yet</source>
        <comment>Alert of the helper when the application has not made its store yet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Quillmark quick entry</source>
        <comment>What the quick-entry shortcut does, in the desktop&apos;s shortcut settings</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Quillmark once to set up your journal, then open the quick entry again.</source>
        <comment>Alert of the helper when the application has not made its store yet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Quillmark Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Map Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Google Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Location Name</source>
        <comment>Menu item that lets user change the name assigned to a location</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name This Location</source>
        <comment>Menu item that lets user assign a custom name to a location</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mirror preview video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit this location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name this location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developer</source>
        <comment>Title of a &apos;Developer Settings&apos; view</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Details</source>
        <comment>Accessible name of the bar under an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <comment>Accessible name of the format menu button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Entry</source>
        <comment>Accessible name of the content menu button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <comment>Accessible name of the tags button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Un-Favorite</source>
        <comment>Accessible name of the favourite mark</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <comment>Accessible name of the journal field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Word Count</source>
        <comment>Accessible name of the word count field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather</source>
        <comment>Accessible name of the weather field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place</source>
        <comment>Accessible name of the place field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%d more tags</source>
        <comment>template for number of tags not shown</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Un-Favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse Files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Video...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Media from Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Activity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Weather Condition Data</source>
        <comment>Text for missing weather condition data</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ Steps Today</source>
        <comment>Template for the number of steps taken today</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each file of the archive becomes a journal of its own.</source>
        <comment>Before an import makes many journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>Button before an import makes many journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button before an import makes many journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import %1 journals?</source>
        <comment>Before an import makes many journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document %1 of %2</source>
        <comment>Under the text of an import sheet: the document being imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your entry is now available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <comment>The name of the &apos;Appearance&apos; preferences tab.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today I wrote down what mattered.</source>
        <comment>Sample text of the Appearance pane in the chosen editor font</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold the first line of new entries</source>
        <comment>Appearance check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show previews of pasted links</source>
        <comment>Appearance check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the text toolbar</source>
        <comment>Appearance check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the word count</source>
        <comment>Appearance check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show photos in the calendar</source>
        <comment>Appearance check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor &amp;font:</source>
        <comment>Label of the editor text style menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor font</source>
        <comment>Accessible name of the editor text style menu</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show:</source>
        <comment>Label of the display switches of the Appearance pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search index is not available.</source>
        <comment>Error when the search index cannot be rebuilt</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <comment>The name of the &apos;Support&apos; preferences tab.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help Guides</source>
        <comment>Support pane button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Forum</source>
        <comment>Support pane button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Welcome Entry</source>
        <comment>Support pane button that adds the essentials guide entry again</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Diagnostics Report…</source>
        <comment>Support pane button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail Support…</source>
        <comment>Support pane button that writes to support with the diagnostics report</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rebuild Search Index</source>
        <comment>Support pane button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detailed logging</source>
        <comment>Support pane check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send anonymous usage reports</source>
        <comment>Support pane check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <comment>Support pane section</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <comment>Support pane section</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <comment>Support pane section</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing the diagnostics report…</source>
        <comment>Support pane status while the report is made</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The diagnostics archive could not be made.</source>
        <comment>Support pane status</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mail program could be started. The report is saved in %1.</source>
        <comment>Support pane status when no mail program starts</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete %lu entries in &apos;%@&apos;?</source>
        <comment>Text on a confirmation alert confirming that the user wants to delete a journal. The placeholders are the number of entries in the journal and the name of the journal.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This operation cannot be undone.</source>
        <comment>Alert message warning the user that the entries can&apos;t be un-deleted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Journal</source>
        <comment>Button to delete a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error deleting your journal.</source>
        <comment>Alert message informing the user there was an error when deleting a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Settings</source>
        <comment>Title of the journal settings sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry Date</source>
        <comment>Sort a journal&apos;s entries by their date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Date</source>
        <comment>Sort a journal&apos;s entries by their last edit</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include in On This Day</source>
        <comment>Journal setting check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include in the Today view</source>
        <comment>Journal setting check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conceal content</source>
        <comment>Journal setting check box: entries are blurred until revealed</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt this journal</source>
        <comment>Journal setting check box for end-to-end encryption</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About end-to-end encryption</source>
        <comment>Accessible name of the encryption help button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <comment>Label of the journal name field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <comment>Label of the journal description field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Colour:</source>
        <comment>Label of the journal colour button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal colour</source>
        <comment>Accessible name of the journal colour button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sort entries by:</source>
        <comment>Label of the journal&apos;s entry order</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default &amp;template:</source>
        <comment>Label of the journal&apos;s default template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <comment>Label of the journal&apos;s display options</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-to-end encryption:</source>
        <comment>Label of the journal&apos;s encryption setting</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-to-end encryption</source>
        <comment>Accessible name of the encryption check box</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <comment>Title of a button to update a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entries • %d photos</source>
        <comment>Title of a sheet indicating how many entries and photos are contained in a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Journal</source>
        <comment>Title of a view that lets you create a new journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Journal</source>
        <comment>Title of a button to create a new journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <comment>Menu item to remove default template</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMS Connection</source>
        <comment>Alert title for SMS Connection</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypting this journal will disconnect it from SMS.</source>
        <comment>Message describing consequences of encrypting SMS journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instagram Connection</source>
        <comment>Alert title for Instagram Connection</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypting this journal will disconnect it from Instagram.</source>
        <comment>Message describing consequences of encrypting instagram journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IFTTT Connection</source>
        <comment>Alert title for IFTTT Connection</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypting this journal will disconnect it from any IFTTT Applets you have previously connected. You can reconnect your Applets on IFTTT&apos;s website</source>
        <comment>Message describing consequences of encrypting IFTTT journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On End-To-End Encryption</source>
        <comment>Title of an alert shown when encryption is enabled on a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the encryption setting on a journal will cause the journal to temporarily disappear from your other devices. Please confirm that all data associated with this journal has synced down before changing this setting to avoid data loss. Please be patient as encryption changes are made. Please note, this process is not reversible. It will also remove any connected services. (IFTTT, Instagram, SMS)</source>
        <comment>Alert message informing the user what will happen after changing the encryption setting on a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>Button to continue enabling encryption, acting as an OK to a prompt.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Button to dismiss alert</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal could not be saved.</source>
        <comment>Alert title when the journal settings sheet cannot save</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>The name of the &apos;Journals&apos; preferences tab.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>Accessible name of the journal list of the Journals pane</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Journal</source>
        <comment>Accessible name of the button that creates a journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Journal</source>
        <comment>Accessible name of the button that deletes the selected journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Journals…</source>
        <comment>Button that opens the selective sync sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1 in a new window</source>
        <comment>Accessible name of a journal row&apos;s pop-out button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings of %1</source>
        <comment>Accessible name of a journal row&apos;s info button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Syncing %lu of %lu journals.</source>
        <comment>Tells user how many journals are syncing or not.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync is currently disabled.</source>
        <comment>Message displayed on the Journal editing pref pane, at the top if sync is disabled.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Encryption Key</source>
        <comment>Text for a button that shows an encryption key.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Encryption Key</source>
        <comment>Text for a button that allows the user to enter an encryption key</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <comment>Accessible name of the reminder&apos;s journal button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the journals this device syncs.</source>
        <comment>Title of the selective sync sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>Accessible name of the selective sync list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <comment>Button that saves the journals chosen for syncing</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-to-end encrypted</source>
        <comment>Tooltip of the lock of an encrypted journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync One</source>
        <comment>Title for button to select one journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync All</source>
        <comment>Title for button to select all journals</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must have at least one visible journal.</source>
        <comment>info text telling user they can&apos;t hide the journal because they must have at least one visible journal.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entry(s) in this journal are currently uploading. Please try again once sync finishes.</source>
        <comment>Message for an alert.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d attachment(s) in this journal are currently uploading. Please try again once sync finishes.</source>
        <comment>Message for an alert.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal has not been uploaded.</source>
        <comment>Message for an alert.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t hide %@.</source>
        <comment>Title of alert telling user they can&apos;t hide sync on the journal, %@ is the name the user gave to the journal.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard cover</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour pages</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill in: %1.</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Making the book&apos;s print files…</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book could not be saved: %1</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book could not be made: %1</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order could not be saved: %1</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print files uploaded</source>
        <comment>Notification title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print files of order %1 are with the print service.</source>
        <comment>Notification text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <comment>Action of the entry-available notification</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Recent Prompts</source>
        <comment>Recent prompts list without prompts</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d Entries</source>
        <comment>Template for the number of entries associated with day</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <comment>Closes the question above the timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to select all entries on this day</source>
        <comment>Accessibility description of a button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trashed entries will appear here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries will appear here when added to your journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you mind giving us some feedback?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No, thanks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok, sure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enjoying Quillmark?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Really</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries in the Trash can be restored or deleted permanently.</source>
        <comment>Line above the entries of the Trash</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty Trash…</source>
        <comment>Button above the Trash&apos;s entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes without input before locking</source>
        <comment>Security pane: accessible name of the idle lock minutes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <comment>Accessible name of the reminder&apos;s time</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done Editing</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Entry</source>
        <comment>Main menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry</source>
        <comment>Journal summary row: one entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day</source>
        <comment>Journal summary row: one day with entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place</source>
        <comment>Journal summary row: one place</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag</source>
        <comment>Journal summary row: one tag</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo</source>
        <comment>Journal summary row: one photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawing</source>
        <comment>Journal summary row: one drawing</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <comment>Journal summary row: one video</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search Entries</source>
        <comment>Screen reader name of the search field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search Results</source>
        <comment>Screen reader name of the search results</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal Settings</source>
        <comment>Title for edit journal menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Title for export menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open In...</source>
        <comment>Title for Open In menu item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <comment>Button of the entry pane that opens the entry&apos;s comments</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments: %1</source>
        <comment>Tooltip of the entry pane&apos;s Comments button; %1 is the number of comments</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <comment>Title of the window of an entry&apos;s comments</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <comment>Accessible name of the list of an entry&apos;s comments</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No comments yet</source>
        <comment>Shown in place of the comments of an entry that has none</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write a comment…</source>
        <comment>Placeholder of the field for a new comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New comment</source>
        <comment>Accessible name of the field for a new comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post</source>
        <comment>Button that posts a new comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post comment</source>
        <comment>Accessible name of the button that posts a new comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your reaction to the entry</source>
        <comment>Accessible name of the button that sets the user&apos;s reaction on an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Reaction</source>
        <comment>Menu item that withdraws the user&apos;s reaction on an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify me of new comments</source>
        <comment>Switch for notifications about new comments on an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Button that deletes a comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Like the comment by %1</source>
        <comment>Accessible name of the button that likes a comment; %1 is its author</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the comment by %1</source>
        <comment>Accessible name of the button that deletes a comment; %1 is its author</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this comment?</source>
        <comment>Title of the alert that confirms deleting a comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The comment is removed for every member of the journal.</source>
        <comment>Explanation in the alert that confirms deleting a comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>React</source>
        <comment>Button that sets the user&apos;s reaction on an entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Tag…</source>
        <comment>Menu item of a tag under an entry: asks to remove the tag from the entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Entries</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Panes</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journals</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Entry</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>Command strip button</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <comment>Tab of a shared journal&apos;s settings sheet: name, colour and options</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Members</source>
        <comment>Tab of a shared journal&apos;s settings sheet: its members and requests to join</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Members of the journal</source>
        <comment>Accessible name of the list of a shared journal&apos;s members</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <comment>Column of a shared journal&apos;s members: the member&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Role</source>
        <comment>Column of a shared journal&apos;s members: owner, member or removed member</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Member Since</source>
        <comment>Column of a shared journal&apos;s members: the date they joined</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries</source>
        <comment>Column of a shared journal&apos;s members: how many entries they wrote</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reactions</source>
        <comment>Column of a shared journal&apos;s members: how many reactions they gave to entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting to join:</source>
        <comment>Label of the list of users who asked to join a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requests to join</source>
        <comment>Accessible name of the list of users who asked to join a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Approve</source>
        <comment>Button that lets a user who asked to join a shared journal in</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Approve the request to join</source>
        <comment>Accessible name of the Approve button of a shared journal&apos;s join requests</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decline</source>
        <comment>Button that turns down a user who asked to join a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decline the request to join</source>
        <comment>Accessible name of the Decline button of a shared journal&apos;s join requests</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This journal has reached its maximum number of members, so a request can only be approved once a member leaves.</source>
        <comment>Why the Approve button of a shared journal&apos;s join requests is off</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave Journal…</source>
        <comment>Button that leaves a shared journal the user does not own</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave Journal</source>
        <comment>Accessible name of the button that leaves a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave “%1”?</source>
        <comment>Title of the alert that confirms leaving a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal and its entries will be removed from this computer. To take part again, you will need a new invitation.</source>
        <comment>Message of the alert that confirms leaving a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave Journal</source>
        <comment>Button of the alert that confirms leaving a shared journal</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal could not be left: %1</source>
        <comment>Shown in a shared journal&apos;s settings when the server refuses to let the user leave</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Changes</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Order %1</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies:</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill in: %1.</source>
        <comment>Change print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Book</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a Book to the Print Order</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Books in the order not yet placed: %1. This book joins them.</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address line 2:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>City:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State or region:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Postal code:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Country code:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone:</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled book</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” has %2 pages; the print service prints books of at most %3 pages.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service makes at most %1 copies of an order; this one asks for %2.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service does not ship to %1; it ships to %2.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per page %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hard cover %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>colour pages %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prices: %1.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A book is billed for at least %1 pages.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Estimated total: %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service named no total</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>subtotal %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after the discount %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shipping %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sales tax %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>discount %1 %</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1)</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charged %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charged</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on %1</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The charge was refunded.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Payment of order %1: %2.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no status given</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Book…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Book</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place Order…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pay…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Order…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Status</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Order…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Orders</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Books</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tracking</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print orders</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Book</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place Order</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pay</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Order</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Order</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload status</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Price and charge</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print files of order %1 are uploaded.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A print file of order %1 could not be uploaded; it is sent again at the next start: %2</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uploading print files</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not placed</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 pages</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order could not be saved.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order is ready to be placed.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book is cut at the page limit.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is no longer in the order.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order could not be placed.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to your account first.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the print service what it prints…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service does not take this order.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the print service for the price…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The price could not be estimated.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service has estimated the price.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place the order?</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Place</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order was not placed.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placing the order…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A book of the order has no print files yet.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order was placed, but its print files cannot be uploaded.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service named no place for them, or a file is missing.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order %1 placed; its print files are being uploaded.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the print service for the payment…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The payment could not be started.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service asks for no payment now.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The payment page could not be opened.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser is set up to open it.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The payment page is open in your web browser; pay there, then check the status.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order could not be changed.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service does not take this change.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending the change…</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order %1 is changed.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order&apos;s status could not be read.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order %1 is %2.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel order %1?</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print service stops the order; this cannot be undone.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Order</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order could not be cancelled.</source>
        <comment>Print orders window</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries by Day</source>
        <comment>Accessible name of the command strip&apos;s timeline</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <comment>Button that shows the shared-journal notifications</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unread</source>
        <comment>How many notifications are unread</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <comment>Title of the list of shared-journal notifications</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <comment>Screen reader name of the notifications list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No notifications yet. Activity in your shared journals shows here.</source>
        <comment>Shown when there are no shared-journal notifications</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unread</source>
        <comment>Screen reader word for an unread notification</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal does not fit in one printed book of at most %1 pages: the book ends after page %2, and the later entries are left out.</source>
        <comment>New print order dialog</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <comment>Button that shares the selected entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d entries</source>
        <comment>Number of entries</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On This Day: %@ (%@)</source>
        <comment>On this day label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d Entries</source>
        <comment>A label indicating how many entries are selected.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <comment>Menu title for exporting a journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open In…</source>
        <comment>Menu title for opening an entry in another app</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <comment>Title of a menu item for printing the selected journal entries.</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>React</source>
        <comment>Button that opens the reactions to choose for a comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Reaction</source>
        <comment>Menu item that withdraws the user&apos;s reaction on a comment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your reaction to the comment by %1</source>
        <comment>Accessible name of the button that chooses a reaction to a comment; %1 is its author</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file</source>
        <comment>Subject of an import failure text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a journal export: it is neither a JSON document nor a ZIP archive that holds one. Choose a .json or .zip file that a journal export made.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a JSON document, but not a journal export. Choose a .json or .zip file that a journal export made.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be opened. Check that it still exists and that you can read it, then import it again.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 gives no journal name. Rename the file and import it again.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read: its JSON text is damaged or incomplete. Export the journal again and import the new file.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be imported.</source>
        <comment>Why a file could not be imported</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %d more</source>
        <comment>After the names an import left out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d media file was left out because it is damaged or not of its folder’s kind: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d media files were left out because they are damaged or not of their folder’s kind: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Quillmark helper could not be started</source>
        <comment>Alert title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reminders and quick entry in the panel stay off: the helper program %1 could not be started. Install it beside Quillmark, then switch it on in Preferences ▸ General.</source>
        <comment>Alert message; %1 is the program&apos;s path</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Photo</source>
        <comment>Row that previews the photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take Picture</source>
        <comment>Row that opens the camera</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose from Files…</source>
        <comment>Row that opens a file chooser</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Photo</source>
        <comment>Row that removes the photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Photo</source>
        <comment>Title of a panel for choosing a photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <comment>Image files a chooser offers</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take Picture</source>
        <comment>Button that takes a camera picture</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take Picture</source>
        <comment>Title of the camera sheet</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera is connected.</source>
        <comment>The camera sheet without a camera</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove photo from entry?</source>
        <comment>Prompt text confirming the user wants to remove a photo</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move To Trash</source>
        <comment>Button that deletes a photo</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Wardlock</name>
    <message>
        <source>WardlockErrorBadArguments</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>platform::FindBar</name>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match Case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>platform::PlayerPreview</name>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>platform::TextView</name>
    <message>
        <source>No Guesses Found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore Spelling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Learn Spelling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>platform::UnavailableWebView</name>
    <message>
        <source>Web content cannot be shown.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
