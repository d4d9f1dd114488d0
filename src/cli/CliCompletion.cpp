/*
 * Builds the text of the bash completion script from kFileCategories and kCliOptions. One pass
 * collects three things: every option spelling, offered for words beginning with "-"; one case arm
 * for each option whose value has fixed words; and one shared arm for all options with free
 * values. These are then spliced in that order into a fixed script skeleton. Hidden options
 * contribute nothing.
 */
#include "CliCompletion.h"

#include "CliOption.h"
#include "core/FileCategory.h"

namespace pairsift::cli {
namespace {

void AppendWords(std::string& out, std::span<const std::string_view> words) {
    for (const std::string_view word : words) {
        out.append(word).append(word == words.back() ? "" : " ");
    }
}

}  // namespace

std::string BashCompletion() {
    std::string options;
    // The spellings are joined with single blanks, and no blank comes before the first.
    const auto add = [&options](std::string_view spelled) {
        options.append(options.empty() ? "" : " ").append(spelled);
    };
    // Categories come first, each as both its --NAME and --no-NAME form.
    for (const FileCategory& category : kFileCategories) {
        add(std::string("--").append(category.option));
        add(std::string("--no-").append(category.option));
    }
    std::string valueCases;
    std::string freeValues;
    for (const CliOption& option : kCliOptions) {
        if (option.hidden) {
            continue;
        }
        add(std::string("--").append(option.name));
        if (option.negatable) {
            add(std::string("--no-").append(option.name));
        }
        // An option without a value appears only among the option words.
        if (option.value.empty()) {
            continue;
        }
        // All free-value options share one "a | b" case pattern whose arm returns with no reply,
        // so the shell offers no words for their values.
        if (option.words.empty()) {
            freeValues.append(freeValues.empty() ? "" : " | ").append("--").append(option.name);
            continue;
        }
        // Each option with a word list gets its own arm, which completes the current word from
        // those words.
        valueCases.append("        --").append(option.name).append(")\n");
        valueCases.append("            COMPREPLY=($(compgen -W '");
        AppendWords(valueCases, option.words);
        valueCases.append("' -- \"$cur\"))\n            return\n            ;;\n");
    }
    std::string script =
        "# bash completion for pairsift-cli; made from its option table by\n"
        "# pairsift-cli --completion bash\n"
        "\n"
        "_pairsift_cli()\n"
        "{\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n"
        "\n"
        "    local i\n"
        "    for ((i = 1; i < cword; i++)); do\n"
        "        if [[ ${words[i]} == -- ]]; then\n"
        "            _filedir -d\n"
        "            return\n"
        "        fi\n"
        "    done\n"
        "\n"
        "    case $prev in\n";
    script.append(valueCases);
    // The shared arm is left out when there are no free values, because an empty case pattern
    // would not be valid shell.
    if (!freeValues.empty()) {
        script.append("        ")
            .append(freeValues)
            .append(")\n            return\n            ;;\n");
    }
    // When _init_completion -s has split an "--opt=value" word and no arm above matched, "$split
    // && return" makes sure nothing is offered.
    script.append(
        "    esac\n"
        "    $split && return\n"
        "\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W '");
    // This is the list of all visible option spellings, completed when the current word begins
    // with "-".
    script.append(options);
    script.append(
        "' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    _filedir -d\n"
        "} &&\n"
        "    complete -F _pairsift_cli pairsift-cli\n");
    return script;
}

}  // namespace pairsift::cli
