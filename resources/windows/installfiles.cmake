# cmake -DRUN_DIR=<run folder> -DOUT=<file> -P installfiles.cmake
# Writes the uninstaller's list for NSIS: a Delete for every file of the run folder and an RMDir for every
# folder, deepest first, so that the uninstaller removes exactly what was installed. config/ is not part
# of it: the user's profiles live there.
file(GLOB_RECURSE files RELATIVE ${RUN_DIR} LIST_DIRECTORIES true ${RUN_DIR}/*)
list(SORT files)
list(REVERSE files) # a folder's contents before the folder
set(text "; Generated from the run folder: what the uninstaller removes.\n")
foreach(f ${files})
    if(f MATCHES "^config(/|$)")
        continue()
    endif()
    string(REPLACE "/" "\\" path "${f}")
    if(IS_DIRECTORY ${RUN_DIR}/${f})
        string(APPEND text "RMDir \"$INSTDIR\\${path}\"\n")
    else()
        string(APPEND text "Delete \"$INSTDIR\\${path}\"\n")
    endif()
endforeach()
file(WRITE ${OUT} "${text}")
