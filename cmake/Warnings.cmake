# Warnings are set per target, never globally, so third-party code is not affected.
function(taliwor_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wsuggest-override -Wpedantic)
    if(TALIWOR_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Every user-visible text must be an explicit UTF-8 literal (u"..."_s or QStringLiteral).
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
