#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fills translations/tpg300_en.ts from the table below after lupdate has
# collected the source texts: python3 translations/english.py
# A source text missing from the table stays "unfinished", which the
# translation check of the test suite reports.
import sys
import xml.etree.ElementTree as ET

SAME = object()  # the English text is the French one (numbers, names)

ENGLISH = {
    'AlarmCommand': {
        'pas un programme exécutable': 'not an executable program',
        'impossible de la lancer': 'cannot be started',
        'arrêtée au bout de %1': 'stopped after %1',
        'arrêtée par un signal': 'stopped by a signal',
        'code de sortie %1': 'exit code %1',
        'de nouveau en service': 'working again',
        "Commande d'alarme %1 : %2": 'Alarm command %1: %2',
    },
    'AlarmMonitor': {
        "Fin d'alarme %1 : règle retirée": 'End of alarm %1: rule removed',
        ' toujours en cours depuis %1': ' still active since %1',
        "Alarmes : unité d'affichage « %1 » inconnue, seuils suspendus : %2":
            'Alarms: unknown display unit "%1", thresholds suspended: %2',
        "Fin d'alarme %1 : valeur revenue (%2)": 'End of alarm %1: value back (%2)',
        'réponse vide': 'empty reply',
        'Alarme %1 : pas de valeur (%2)': 'Alarm %1: no value (%2)',
        "Fin d'alarme %1 : %2": 'End of alarm %1: %2',
        'Alarme %1 : %2 > %3': 'Alarm %1: %2 > %3',
    },
    'AlarmRules': {
        'un commentaire doit occuper toute la ligne': 'a comment must take the whole line',
        'circuit %1 inconnu (A1, A2, B1 ou B2)': 'unknown circuit %1 (A1, A2, B1 or B2)',
        "%1 n'est pas de la forme mot=valeur": '%1 is not of the form word=value',
        '%1 donné deux fois': '%1 given twice',
        "%1 %2 n'est pas un nombre positif": '%1 %2 is not a positive number',
        "%1 %2 n'est pas un nombre entier de secondes": '%1 %2 is not a whole number of seconds',
        'unité %1 inconnue (mbar, Torr ou Pa)': 'unknown unit %1 (mbar, Torr or Pa)',
        'mot %1 inconnu (seuil, fin, delai, unite, sans_valeur)':
            'unknown word %1 (seuil, fin, delai, unite, sans_valeur)',
        '%1 sans seuil': '%1 without seuil',
        'ni seuil ni sans_valeur': 'neither seuil nor sans_valeur',
        'fin %1 au-dessus du seuil %2': 'fin %1 above seuil %2',
        '%1 : fichier illisible, aucune alarme': '%1: unreadable file, no alarm',
        '%1 ligne %2 : %3': '%1 line %2: %3',
        'commande vide': 'empty commande',
        'commande déjà donnée (ligne %1)': 'commande already given (line %1)',
        '%1 a déjà un seuil (ligne %2)': '%1 already has a seuil (line %2)',
        '%1 a déjà un sans_valeur (ligne %2)': '%1 already has a sans_valeur (line %2)',
    },
    'CampaignEngine': {
        'Horloge du système décalée de %1%2 s': 'System clock shifted by %1%2 s',
        'Contrôleur sans réponse': 'Controller not answering',
        'Contrôleur de nouveau joignable': 'Controller answering again',
        '==> Dossier data utilisé par un autre enregistreur': '==> Folder data in use by another logger',
        'Ouverture du port de communication': 'Opening the communication port',
        '==> Erreur de connexion': '==> Connection error',
        'Date et heure de départ': 'Start date and time',
    },
    'CampaignRecorder': {
        'Enregistrement impossible : ': 'Cannot record: ',
        'Enregistrement rétabli : ': 'Recording again: ',
        ' (%1 mesures perdues)': ' (%1 measurements lost)',
    },
    'CsvExport': {
        '%1 : écriture impossible (%2)': '%1: cannot write (%2)',
        '%1 : lecture impossible (%2)': '%1: cannot read (%2)',
    },
    'DataFileList': {
        '%1 : aucun fichier data_TPG300_*.txt dans ce dossier': '%1: no data_TPG300_*.txt file in this folder',
        '%1 : fichier introuvable': '%1: file not found',
        '%1 : lecture impossible (%2)': '%1: cannot read (%2)',
        '%1 : pas un fichier de données du logger (ni en-tête de campagne ni ligne de mesure)':
            "%1: not one of the logger's data files (neither a campaign header nor a measurement line)",
    },
    'DesktopNotifier': {
        'Alarme ': 'Alarm ',
        "Fin d'alarme ": 'End of alarm ',
    },
    'HelpText': {
        'Utilisation : ': 'Usage: ',
        '\nOptions :\n': '\nOptions:\n',
        '\nArguments :\n': '\nArguments:\n',
    },
    'HttpConfig': {
        'adresse IPv6 attendue sous la forme [adresse]:port': 'IPv6 address expected as [address]:port',
        'port invalide (0 à 65535)': 'invalid port (0 to 65535)',
        'adresse invalide (IPv4, [IPv6] ou localhost)': 'invalid address (IPv4, [IPv6] or localhost)',
        'Serveur HTTP : %1 illisible': 'HTTP server: %1 unreadable',
        'Serveur HTTP : %1 doit tenir en une ligne ADRESSE:PORT': 'HTTP server: %1 must be one line ADDRESS:PORT',
        'Serveur HTTP : %1 : « %2 » : %3': 'HTTP server: %1: "%2": %3',
    },
    'HttpEndpoint': {
        'Serveur HTTP sans chiffrement ni mot de passe sur %1': 'HTTP server without encryption or password on %1',
        'Serveur HTTP sans chiffrement sur %1 : les mots de passe passent en clair': 'HTTP server without encryption on %1: passwords travel in the clear',
        'Serveur HTTP sans mot de passe sur %1': 'HTTP server without password on %1',
        'adresse déjà utilisée': 'address already in use',
        'accès refusé': 'access denied',
        'adresse absente de cette machine': 'address not on this machine',
        'Serveur HTTP impossible : %1 (%2)': 'HTTP server impossible: %1 (%2)',
    },
    'LivePage': {
        'lang="fr"': 'lang="en"',
        '"fr-FR"': '"en-GB"',
        'Enregistreur TPG 300': 'TPG 300 logger',
        'Connexion au programme…': 'Connecting to the program…',
        '>ALARME<': '>ALARM<',
        'Dernière mesure : ': 'Latest measurement: ',
        'Temps écoulé : ': 'Elapsed time: ',
        ' s · Cycles : ': ' s · Cycles: ',
        ' · Délai : ': ' · Delay: ',
        'Fichier : ': 'File: ',
        ' · Liaison : ': ' · Line: ',
        'Dernières 24 heures ': 'Last 24 hours ',
        '(échelle logarithmique, ': '(logarithmic scale, ',
        'Lecture seule · version ': 'Read only · version ',
        '"mesure valide"': '"valid measurement"',
        '"sous la gamme"': '"below the range"',
        '"au-dessus de la gamme"': '"above the range"',
        '"erreur du circuit de mesure"': '"measuring circuit error"',
        '"circuit de mesure éteint"': '"measuring circuit switched off"',
        '"pas de matériel"': '"no hardware"',
        '"pas de réponse"': '"no answer"',
        '"(il y a "': '"(age "',
        '", en retard"': '", late"',
        '"établie"': '"up"',
        '"coupée"': '"down"',
        '"Campagne en cours depuis le "': '"Campaign running since "',
        '"Aucune campagne en cours"': '"No campaign running"',
        '"Programme injoignable : "': '"Program unreachable: "',
        '"Pas encore de mesure valide."': '"No valid measurement yet."',
    },
    'LogService': {
        'Enregistrement dans ./': 'Recording into ./',
        '==> Nouvel essai toutes les %1 s': '==> Trying again every %1 s',
        'Démarrage impossible, nouvel essai toutes les %1 s': 'Cannot start, trying again every %1 s',
    },
    'LogdMain': {
        'Lit TLS, mots de passe et en-têtes du serveur HTTP dans FICHIER (le format web-config des exportateurs Prometheus), à la place de config/config_web.yml.':
            "Reads the HTTP server's TLS, passwords and headers from FILE (the Prometheus exporters' web-config format), instead of config/config_web.yml.",
        'FICHIER': 'FILE',
        'Affiche cette aide et quitte.': 'Shows this help and exits.',
        'Affiche la version et quitte.': 'Shows the version and exits.',
        'Dossier de travail (par défaut : le dossier courant).': 'Working folder (default: the current folder).',
        'DOSSIER': 'FOLDER',
        'Sert /metrics, /api/current et la page en direct sur ADRESSE:PORT (par exemple 127.0.0.1:19300), '
        'à la place de config/config_http.ini.':
            'Serves /metrics, /api/current and the live page on ADDRESS:PORT (for example 127.0.0.1:19300), '
            'instead of config/config_http.ini.',
        'ADRESSE:PORT': 'ADDRESS:PORT',
        ' (voir --help)': ' (see --help)',
        'tpg300-logd [options]': SAME,
        "Enregistreur TPG 300 sans fenêtre, pour un service systemd (tpg300-logd@NOM).\n"
        "Il lit config/ dans le dossier de travail, démarre une campagne au lancement\n"
        "et écrit les mêmes fichiers data/ que la fenêtre ; les lignes du Moniteur vont\n"
        "sur la sortie standard, les erreurs sur la sortie d'erreur.\n"
        "SIGTERM ou SIGINT : fin ; SIGHUP : relit les réglages et démarre une nouvelle\n"
        "campagne.":
            "TPG 300 logger without a window, for a systemd service (tpg300-logd@NAME).\n"
            "It reads config/ in the working folder, starts a campaign when launched\n"
            "and writes the same data/ files as the window; the Monitor lines go to\n"
            "standard output, the errors to standard error.\n"
            "SIGTERM or SIGINT: end; SIGHUP: reads the settings again and starts a new\n"
            "campaign.",
        'argument inattendu : %1 (voir --help)': 'unexpected argument: %1 (see --help)',
        'dossier inaccessible : %1': 'folder not accessible: %1',
        "Enregistreur TPG 300 sans fenêtre, pour un service Windows (tpg300-logd).\n"
        "Il lit config\\ dans le dossier de travail, démarre une campagne au lancement\n"
        "et écrit les mêmes fichiers data\\ que la fenêtre ; les lignes du Moniteur vont\n"
        "sur la sortie standard (en service : dans tpg300-logd.log du dossier), les\n"
        "erreurs sur la sortie d'erreur.\n"
        "Ctrl+C : fin ; en service, « sc control tpg300-logd paramchange » ou\n"
        "--reload-service : relit les réglages et démarre une nouvelle campagne.":
            "TPG 300 logger without a window, for a Windows service (tpg300-logd).\n"
            "It reads config\\ in the working folder, starts a campaign when launched\n"
            "and writes the same data\\ files as the window; the Monitor lines go to\n"
            "standard output (as a service: into tpg300-logd.log of its folder), the\n"
            "errors to standard error.\n"
            "Ctrl+C: end; as a service, \"sc control tpg300-logd paramchange\" or\n"
            "--reload-service: reads the settings again and starts a new campaign.",
    },
    'ServiceCommands': {
        "Installe le service Windows (démarré avec le système, dossier %ProgramData%\\tpg300 avec config\\ et "
        "data\\), avec --http et --web-config s'ils sont donnés, et quitte.":
            "Installs the Windows service (started with the system, folder %ProgramData%\\tpg300 with config\\ "
            "and data\\), with --http and --web-config if given, and exits.",
        'Arrête et retire le service Windows (son dossier reste), et quitte.':
            'Stops and removes the Windows service (its folder stays), and exits.',
        'Demande au service de relire ses réglages et de démarrer une nouvelle campagne, et quitte.':
            'Asks the service to read its settings again and to start a new campaign, and exits.',
        'Avec les options de service : le service tpg300-logd-NOM, dossier %ProgramData%\\tpg300\\NOM '
        '(un par contrôleur).':
            'With the service options: the service tpg300-logd-NAME, folder %ProgramData%\\tpg300\\NAME '
            '(one per controller).',
        'NOM': 'NAME',
        'Fonctionne en service (donné par le gestionnaire de services).':
            'Runs as a service (given by the service manager).',
        "nom d'instance refusé : %1 (lettres, chiffres, - et _)":
            'instance name refused: %1 (letters, digits, - and _)',
        'Enregistreur TPG 300 (%1)': 'TPG 300 logger (%1)',
        'Enregistre un contrôleur TPG 300 dans %1': 'Logs a TPG 300 controller into %1',
        'service %1 installé ; réglages dans %2\\config, fichiers dans %2\\data, Moniteur dans '
        '%2\\tpg300-logd.log ; démarrage : sc start %1':
            'service %1 installed; settings in %2\\config, files in %2\\data, Monitor in '
            '%2\\tpg300-logd.log; start: sc start %1',
        'service %1 retiré': 'service %1 removed',
        'service %1 : nouvelle campagne demandée': 'service %1: new campaign asked for',
        'service %1 : %2': 'service %1: %2',
        'pas lancé par le gestionnaire de services : %1': 'not started by the service manager: %1',
    },
    'PARAMETRES': {
        'Paramètres de la mesure': 'Measurement settings',
        'Délai entre chaque mesure (secondes)': 'Delay between measurements (seconds)',
        '60': SAME,
        'Sauver et fermer la fenêtre': 'Save and close the window',
    },
    'PlotExport': {
        'Courbes de pression': 'Pressure curves',
        "Impossible d'écrire %1": 'Cannot write %1',
        'Impossible de lire %1': 'Cannot read %1',
    },
    'OpenMetricsExport': {
        '%1 : lecture impossible (%2)': '%1: cannot read (%2)',
        "%1 : plus de 256 unités d'affichage différentes": '%1: more than 256 different display units',
        '%1 : écriture impossible (%2)': '%1: cannot write (%2)',
    },
    'WebConfig': {
        'une table YAML est attendue': 'a YAML mapping is expected',
        "rate_limit n'est pas pris en charge": 'rate_limit is not supported',
        'clé inconnue « %1 »': 'unknown key "%1"',
        '%1 : une valeur simple est attendue': '%1: a plain value is expected',
        '%1 : true ou false attendu': '%1: true or false expected',
        '%1 : une liste est attendue': '%1: a list is expected',
        'basic_auth_users : une table utilisateur: hachage est attendue': 'basic_auth_users: a mapping user: hash is expected',
        'basic_auth_users : « %1 » : hachage bcrypt attendu ($2y$…)': 'basic_auth_users: "%1": bcrypt hash expected ($2y$…)',
        "basic_auth_users : nom d'utilisateur vide ou avec « : »": 'basic_auth_users: user name empty or holding ":"',
        'http_server_config : une table est attendue': 'http_server_config: a mapping is expected',
        'http_server_config.headers : une table est attendue': 'http_server_config.headers: a mapping is expected',
        'en-tête « %1 » non réglable': 'header "%1" cannot be set',
        'en-tête %1 : caractère interdit': 'header %1: forbidden character',
        'en-tête X-Frame-Options : deny ou sameorigin': 'header X-Frame-Options: deny or sameorigin',
        'en-tête X-Content-Type-Options : nosniff': 'header X-Content-Type-Options: nosniff',
        '%1 et %2 ensemble': '%1 and %2 together',
        '%1 introuvable : %2': '%1 not found: %2',
        '%1 illisible : %2': '%1 unreadable: %2',
        '%1 %2 non pris en charge (TLS12 au moins)': '%1 %2 not supported (TLS12 at least)',
        '%1 : TLS12 ou TLS13 attendu': '%1: TLS12 or TLS13 expected',
        'tls_server_config : une table est attendue': 'tls_server_config: a mapping is expected',
        'tls_server_config : cert_file et key_file sont requis': 'tls_server_config: cert_file and key_file are required',
        'certificat illisible (PEM attendu)': 'unreadable certificate (PEM expected)',
        'clé privée illisible (PEM sans phrase de passe attendu)': 'unreadable private key (PEM without a passphrase expected)',
        'client_ca_file illisible (PEM attendu)': 'unreadable client_ca_file (PEM expected)',
        'client_auth_type %1 demande client_ca_file': 'client_auth_type %1 needs client_ca_file',
        'client_auth_type inconnu « %1 »': 'unknown client_auth_type "%1"',
        'client_allowed_sans demande RequireAnyClientCert ou RequireAndVerifyClientCert':
            'client_allowed_sans needs RequireAnyClientCert or RequireAndVerifyClientCert',
        'max_version inférieure à min_version': 'max_version below min_version',
        'cipher_suites : « %1 » non pris en charge': 'cipher_suites: "%1" not supported',
        "cipher_suites : « %1 » absent d'OpenSSL": 'cipher_suites: "%1" not in OpenSSL',
        'curve_preferences : « %1 » non pris en charge': 'curve_preferences: "%1" not supported',
        'Serveur HTTP : %1 : %2': 'HTTP server: %1: %2',
        'fichier introuvable': 'file not found',
        'fichier illisible': 'file unreadable',
        'fichier trop grand': 'file too large',
        'YAML invalide à la ligne %1 (%2)': 'invalid YAML at line %1 (%2)',
        'forme inattendue (%1)': 'unexpected form (%1)',
    },
    'PlotMain': {
        "Enregistre les mesures en OpenMetrics avec leur heure, pour l'historique de Prometheus (promtool tsdb create-blocks-from openmetrics), sans fenêtre.":
            "Saves the readings as OpenMetrics with their times, for Prometheus's history (promtool tsdb create-blocks-from openmetrics), without a window.",
        'historique.om': 'history.om',
        "Avec --openmetrics : le label controller des séries, celui que Prometheus donne au logger de ce contrôleur.":
            "With --openmetrics: the series' controller label, the one Prometheus gives this controller's logger.",
        'NOM': 'NAME',
        "--controller ne sert qu'avec --openmetrics": '--controller only goes with --openmetrics',
        'Affiche cette aide et quitte.': 'Shows this help and exits.',
        'Affiche la version et quitte.': 'Shows the version and exits.',
        'Enregistre les courbes en PNG, sans fenêtre.': 'Saves the curves as PNG, without a window.',
        'image.png': SAME,
        'Enregistre les courbes en SVG, sans fenêtre.': 'Saves the curves as SVG, without a window.',
        'image.svg': SAME,
        "Taille de l'image en pixels (1200x700).": 'Size of the image in pixels (1200x700).',
        'LxH': 'WxH',
        'Enregistre les mesures en CSV (heure ISO 8601, temps écoulé, pressions, état de chaque circuit), '
        'sans fenêtre.':
            'Saves the measurements as CSV (ISO 8601 time, elapsed time, pressures, state of each circuit), '
            'without a window.',
        'mesures.csv': 'measurements.csv',
        'tpg300-plot [options] [fichier|dossier...]': 'tpg300-plot [options] [file|folder...]',
        "Courbes de pression des fichiers de données du logger, sur un même axe du temps,\n"
        "suivies pendant leur écriture.\n"
        "Sans argument : les fichiers de ./data, sinon ceux du logger lancé depuis le\n"
        "menu ($TPG300_DIR/data, sinon tpg300/data dans le dossier Documents), sinon une\n"
        "fenêtre de choix.":
            "Pressure curves of the logger's data files, on one time axis, followed while\n"
            "they are written.\n"
            "Without an argument: the files of ./data, else those of the logger started from\n"
            "the menu ($TPG300_DIR/data, else tpg300/data in the Documents folder), else a\n"
            "file chooser.",
        'fichier|dossier': 'file|folder',
        'Des fichiers data_TPG300_....txt ou des dossiers qui en contiennent.':
            'Files data_TPG300_....txt or folders that hold them.',
        'taille invalide : %1 (par exemple 1200x700)': 'invalid size: %1 (for example 1200x700)',
        'aucun fichier de données (ni ./data, ni $TPG300_DIR/data, ni Documents/tpg300/data)':
            'no data file (neither ./data, nor $TPG300_DIR/data, nor Documents/tpg300/data)',
        'Ouvrir des fichiers de données': 'Open data files',
        'Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)': 'Data files (data_TPG300_*.txt);;All files (*)',
    },
    'PlotWindow': {
        'Courbes de pression': 'Pressure curves',
        'Toute la campagne': 'Whole campaign',
        'Revenir à la campagne entière et suivre les nouvelles mesures':
            'Back to the whole campaign, following the new measurements',
        'Ouvrir des fichiers': 'Open files',
        "Exporter l'image": 'Export the image',
        'Configuration': SAME,
        'Afficher ou masquer la configuration du contrôleur': "Show or hide the controller's configuration",
        'Zoom : rectangle ou molette (Maj : pression) · Déplacer : Ctrl + glisser · Dézoomer : clic droit · '
        'Double clic : tout':
            'Zoom: rectangle or wheel (Shift: pressure) · Move: Ctrl + drag · Zoom out: right click · '
            'Double click: all',
        'Configuration du contrôleur': "Controller's configuration",
        'Paramètre': 'Parameter',
        'Valeur': 'Value',
        'Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)': 'Data files (data_TPG300_*.txt);;All files (*)',
        ' — %1 fichiers': ' — %1 files',
        'Ouvrir des fichiers de données': 'Open data files',
        'courbes': 'curves',
        'Image PNG (*.png);;Dessin SVG (*.svg)': 'PNG image (*.png);;SVG drawing (*.svg)',
        'Sans en-tête (%1 %2)': 'Without a header (%1 %2)',
        'mesures': 'measurements',
        'mesure': 'measurement',
        " : le fichier commence par des mesures, l'en-tête de la campagne n'a pas pu être écrit.":
            ": the file begins with measurements, the campaign's header could not be written.",
        'Campagne du ': 'Campaign of ',
        'Campagne': 'Campaign',
        ' (ligne %1)': ' (line %1)',
        'Fichier introuvable : %1, en attente de sa création': 'File not found: %1, waiting for it to appear',
        'Aucun fichier': 'No file',
        '%1 mesures': '%1 measurements',
        'dernière : ': 'latest: ',
        '%1 campagnes': '%1 campaigns',
        '%1 lignes illisibles ignorées': '%1 unreadable lines skipped',
        'vue : tout, suivi en direct': 'view: all, following live',
        'vue : zoom': 'view: zoom',
    },
    'PortError': {
        '==> Nom de port vide : donner le nom du port (par exemple /dev/ttyUSB0)':
            '==> Empty port name: give the name of the port (for example /dev/ttyUSB0)',
        '==> Nom de port refusé : il contient un caractère de contrôle':
            '==> Port name refused: it holds a control character',
        '==> Nom de port refusé : trop long': '==> Port name refused: too long',
        '==> Port %1 introuvable : vérifier le nom et le branchement (ls /dev/serial/by-id/)':
            '==> Port %1 not found: check the name and the cable (ls /dev/serial/by-id/)',
        "==> Accès refusé à %1 : le service n'a que le groupe dialout, vérifier les droits du port (ls -l %1)":
            "==> Access to %1 denied: the service has only the dialout group, check the port's permissions (ls -l %1)",
        '==> Accès refusé à %1 : entrer dans le groupe dialout (adduser %2 dialout), '
        'puis fermer la session et se reconnecter':
            '==> Access to %1 denied: join the dialout group (adduser %2 dialout), then log out and in again',
        '==> Accès à %1 interdit au service : DeviceAllow= de son unité (ttyS, ttyUSB, ttyACM)':
            "==> Access to %1 forbidden to the service: its unit's DeviceAllow= (ttyS, ttyUSB, ttyACM)",
        '==> Accès à %1 interdit par le système : %2': '==> Access to %1 forbidden by the system: %2',
        '==> Port %1 occupé par un autre programme : le fermer (fuser -v %1 le nomme)':
            '==> Port %1 busy with another program: close it (fuser -v %1 names it)',
        '==> Port %1 occupé par %2 : fermer ce programme': '==> Port %1 busy with %2: close that program',
        '==> Ouverture de %1 impossible : %2': '==> Cannot open %1: %2',
        '==> Nom de port vide : donner le nom du port (par exemple COM1)':
            '==> Empty port name: give the name of the port (for example COM1)',
        '==> Port %1 introuvable : vérifier le nom et le branchement (Gestionnaire de périphériques, Ports (COM et LPT))':
            '==> Port %1 not found: check the name and the cable (Device Manager, Ports (COM & LPT))',
        '==> Port %1 occupé par un autre programme : le fermer':
            '==> Port %1 busy with another program: close it',
    },
    'PressureChart': {
        'Date et heure de la mesure (heure locale)': 'Date and time of the measurement (local time)',
        'Pression': 'Pressure',
        'Pression (': 'Pressure (',
    },
    'QSerialPort': {
        'Permission error while locking the device': SAME,
    },
    'RS232': {
        'Configuration RS232': 'RS232 settings',
        'Sauver et fermer la fenêtre': 'Save and close the window',
        'Port série': 'Serial port',
        'Baud rate': SAME,
        'COM1': SAME, '300': SAME, '1200': SAME, '2400': SAME, '4800': SAME, '9600': SAME,
    },
    'ReadingState': {
        'sous la gamme (Underrange)': 'below the range (Underrange)',
        'au-dessus de la gamme (Overrange)': 'above the range (Overrange)',
        'erreur du circuit': 'circuit error',
        'circuit éteint': 'circuit switched off',
        'pas de jauge': 'no gauge',
        'pas de réponse': 'no reply',
        'réponse vide': 'empty reply',
    },
    'TPG300': {
        'Mesures TPG300': 'TPG300 measurements',
        'Connexion et config': 'Connection and config',
        'Connexion et mesures sur le TPG300': 'Connection and measurements on the TPG300',
        'Démarrage': 'Start',
        'Date et heure courante': 'Current date and time',
        "Nom du fichier\nd'enregistrement": 'Name of the\nrecording file',
        'Nombre de cycles de mesures': 'Number of measurement cycles',
        'Heure de départ': 'Start time',
        'Date de départ': 'Start date',
        'Connexion RS232': 'RS232 connection',
        'Paramètres mesure': 'Measurement settings',
        'Configuration de tous les paramètres': 'Configuration of all parameters',
        'Pression A1': 'Pressure A1', 'Pression A2': 'Pressure A2',
        'Pression B1': 'Pressure B1', 'Pression B2': 'Pressure B2',
        'Moniteur': 'Monitor',
        'alarme ': 'alarm ',
    },
    'main': {
        "l'option --message attend un texte": 'the option --message needs a text',
        'argument inattendu : %1': 'unexpected argument: %1',
        "l'option %1 attend une valeur": 'the option %1 needs a value',
        'option inconnue : %1': 'unknown option: %1',
        'Essayez « tpg300-logger --help ».': 'Try "tpg300-logger --help".',
        'Enregistreur TPG 300': 'TPG 300 logger',
        "Utilisation : tpg300-logger [options]\n"
        "Enregistreur de données pour un contrôleur de jauges de pression TPG 300 relié\n"
        "par une liaison RS-232. Il lit ses réglages dans config/ et écrit ses fichiers\n"
        "de données dans data/, deux dossiers du dossier courant qu'il ne crée pas\n"
        "(mkdir -p config data) ; tpg300-logger-launcher le démarre dans un dossier à\n"
        "vous et les crée. Alarmes : config/config_alarmes.ini ; point d'accès HTTP :\n"
        "config/config_http.ini ; sans fenêtre, en service : tpg300-logd.\n"
        "\n"
        "Options :\n"
        "  -h, --help            Affiche cette aide et quitte.\n"
        "  -v, --version         Affiche la version et quitte.\n"
        "  --message TEXTE       Affiche TEXTE dans une fenêtre d'erreur et quitte avec\n"
        "                        le code 1 (tpg300-logger-launcher s'en sert pour ses\n"
        "                        erreurs).\n"
        "\n"
        "Les options de Qt sont acceptées aussi, par exemple -platform xcb ou\n"
        "-style fusion.\n":
            "Usage: tpg300-logger [options]\n"
            "Data logger for a TPG 300 pressure gauge controller connected by an RS-232\n"
            "line. It reads its settings in config/ and writes its data files into data/,\n"
            "two folders of the current folder that it does not create\n"
            "(mkdir -p config data); tpg300-logger-launcher starts it in a folder of yours\n"
            "and creates them. Alarms: config/config_alarmes.ini; HTTP endpoint:\n"
            "config/config_http.ini; without a window, as a service: tpg300-logd.\n"
            "\n"
            "Options:\n"
            "  -h, --help            Shows this help and exits.\n"
            "  -v, --version         Shows the version and exits.\n"
            "  --message TEXT        Shows TEXT in an error window and exits with code 1\n"
            "                        (tpg300-logger-launcher uses it for its errors).\n"
            "\n"
            "Qt's options are accepted too, for example -platform xcb or -style fusion.\n",
    },
}

# The serial port help of the RS232 dialog, a rich text: its two sentences.
RICH = {
    ('RS232', 'Les valeurs possibles du port série en mode Windows sont :'):
        'The possible values of the serial port on Windows are:',
    ('RS232', 'Les valeurs possibles du port série en mode Linux sont :'):
        'The possible values of the serial port on Linux are:',
}


def english(context, source):
    table = ENGLISH.get(context, {})
    if source in table:
        return source if table[source] is SAME else table[source]
    if source.startswith('<!DOCTYPE HTML'):
        text = source
        for (ctx, french), translated in RICH.items():
            if ctx == context:
                text = text.replace(french, translated)
        return text if text != source else None
    return None


def main(path):
    tree = ET.parse(path)
    missing = 0
    for context in tree.getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            source = message.findtext('source')
            translation = message.find('translation')
            text = english(name, source)
            if text is None:
                print('no English for %s: %r' % (name, source), file=sys.stderr)
                missing += 1
                continue
            translation.text = text
            translation.attrib.pop('type', None)
    tree.write(path, encoding='utf-8', xml_declaration=True)
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else 'translations/tpg300_en.ts'))
