# tovi_add_generator(<name> <sources>...): a build-time data generator. It links nothing of the
# system (tovi_core embeds what these programs write) and stays uninstrumented in the sanitizer
# build, so generation stays fast.
function(tovi_add_generator name)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE ${TOVI_WARNING_FLAGS})
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(options ${name} ${property})
        if(options)
            list(FILTER options EXCLUDE REGEX "^-fsanitize|^-fno-sanitize")
            set_target_properties(${name} PROPERTIES ${property} "${options}")
        endif()
    endforeach()
endfunction()
